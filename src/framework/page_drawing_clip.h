#pragma once

#include <optional>

#include <QRect>

class QWidget;

namespace nolu::framework {

/// Cuts what the web engine's drawing widget renders for each frame of its page to `frame` (in the
/// widget's own pixels), or lets it render all of the page again with no frame. The page keeps its
/// viewport and coordinates; only the toolkit's software scene work (clearing, blending) shrinks to
/// the frame. Returns false when the widget is not a scene of the kind this knows, nothing changed.
bool clip_page_drawing(QWidget* drawing, std::optional<QRect> frame);

}  // namespace nolu::framework
