#include "framework/hidden_page_rest.h"

#include <QWebEnginePage>

namespace nolu::framework {

HiddenPageRest::HiddenPageRest(QWebEnginePage* page, std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), page_(page) {
  timer_.setSingleShot(true);
  timer_.setInterval(delay);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // The engine refuses a visible page; the window may have been shown some way this did not see.
    if (page_->isVisible()) return;
    page_->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
  });
}

void HiddenPageRest::window_hidden() { timer_.start(); }

void HiddenPageRest::window_shown() {
  timer_.stop();
  if (page_->lifecycleState() != QWebEnginePage::LifecycleState::Active)
    page_->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

}  // namespace nolu::framework
