#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "controls/TwipsPerPixel.h"
#include "form/SeparatorTwips.h"

namespace tintwick {

// An etched separator: a one-pixel shadow line on a highlight background that
// keeps itself two screen pixels thick (see SeparatorTwips for how its twips
// place and size behave). The line is drawn into a persistent image; the
// screen is repainted from the image only.
class SeparatorLine : public QWidget, public SeparatorTwips {
    Q_OBJECT
    // Kept for callers that set it; it always reads false and writing it
    // never switches off the control's persistent drawing.
    Q_PROPERTY(bool AutoRedraw READ autoRedraw WRITE setAutoRedraw)

  public:
    // Uses the factors of the screen the control is on.
    explicit SeparatorLine(QWidget* parent = nullptr);
    // Uses the given factors instead of the screen's (tests, fixed resolutions).
    explicit SeparatorLine(TwipsPerPixel factors, QWidget* parent = nullptr);

    bool autoRedraw() const { return false; }
    void setAutoRedraw(bool) {}

    // The factors in use: the fixed ones if given, otherwise the screen's.
    TwipsPerPixel twipsPerPixel() const;
    // Fixes the factors (factors that are not finite and positive are
    // ignored) and re-places the control in pixels; the twips stay.
    void setTwipsPerPixel(TwipsPerPixel factors);

    // What the control has drawn: the persistent image and the direction of
    // the last line.
    const QImage& image() const { return m_image; }
    Qt::Orientation orientation() const { return isVertical() ? Qt::Vertical : Qt::Horizontal; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    TwipsPerPixel factors() const override { return twipsPerPixel(); }
    void placePixels(int left, int top, int width, int height) override;
    void drawLinePixels(int width, int height, int x1, int y1, int x2, int y2) override;

  private:
    std::optional<TwipsPerPixel> m_fixedFactors;
    QImage m_image;
};

}  // namespace tintwick
