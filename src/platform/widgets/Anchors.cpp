// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Anchors.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

namespace {

// Watches the parent's resize events and changes the child's width by as many pixels as the
// parent's changed. The filter is a QObject child of the widget it resizes, so it is deleted with
// it.
class RightAnchor : public QObject {
public:
    RightAnchor(QWidget* child) : QObject(child), child_(child) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* resize = static_cast<QResizeEvent*>(event);
            // A first resize can carry an invalid old size of -1, which would give a false delta.
            if (resize->oldSize().isValid()) {
                int delta = resize->size().width() - resize->oldSize().width();
                child_->resize(qMax(0, child_->width() + delta), child_->height());
            }
        }
        return false;
    }

private:
    QWidget* child_;
};

} // namespace

void AnchorLeftTopRight(QWidget* child) {
    child->parentWidget()->installEventFilter(new RightAnchor(child));
}
