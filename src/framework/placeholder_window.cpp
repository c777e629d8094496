#include "framework/placeholder_window.h"

#include <QLabel>

namespace nolu::framework {

void show_placeholder_window(const QString& title, const QString& text) {
  auto* label = new QLabel(text);
  label->setAttribute(Qt::WA_DeleteOnClose);
  label->setAlignment(Qt::AlignCenter);
  label->setWindowTitle(title);
  label->setStyleSheet("QLabel { background: #f6f1ff; color: #3b2f52; font-size: 20px; }");
  label->resize(420, 240);
  label->show();
}

}  // namespace nolu::framework
