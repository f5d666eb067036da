#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "controls/TwipsPerPixel.h"

namespace tintwick {

// An etched separator: a one-pixel shadow line on a highlight background that
// keeps itself two screen pixels thick. Wider than high (or square) draws a
// horizontal line, higher than wide a vertical one.
//
// The container places it in twips; the pixel geometry follows from the
// twips-per-pixel factors. Whenever the twips size changes the control draws
// into its persistent image and fits its own thickness, which may change its
// size again and so run the drawing once more from inside the first run. The
// screen is repainted from the image only.
class SeparatorLine : public QWidget {
    Q_OBJECT
    // Kept for callers that set it; it always reads false and writing it
    // never switches off the control's persistent drawing.
    Q_PROPERTY(bool AutoRedraw READ autoRedraw WRITE setAutoRedraw)

  public:
    // Uses the factors of the screen the control is on.
    explicit SeparatorLine(QWidget* parent = nullptr);
    // Uses the given factors instead of the screen's (tests, fixed resolutions).
    explicit SeparatorLine(TwipsPerPixel factors, QWidget* parent = nullptr);

    float leftTwips() const { return m_left; }
    float topTwips() const { return m_top; }
    float widthTwips() const { return m_width; }
    float heightTwips() const { return m_height; }

    // Values that are not finite are ignored. Only a change of width or
    // height draws the line; moving the control does not.
    void setLeftTwips(float left);
    void setTopTwips(float top);
    void setWidthTwips(float width);
    void setHeightTwips(float height);
    // Place and size as one change: at most one outer drawing run.
    void setGeometryTwips(float left, float top, float width, float height);

    bool autoRedraw() const { return false; }
    void setAutoRedraw(bool) {}

    // The factors in use: the fixed ones if given, otherwise the screen's.
    TwipsPerPixel twipsPerPixel() const;
    // Fixes the factors (factors that are not finite and positive are
    // ignored) and re-places the control in pixels; the twips stay.
    void setTwipsPerPixel(TwipsPerPixel factors);

    // What the control has drawn: the number of drawing runs so far, the
    // persistent image and the direction of the last line.
    int paintRuns() const { return m_paintRuns; }
    const QImage& image() const { return m_image; }
    Qt::Orientation orientation() const { return m_orientation; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void handleResize();
    void handlePaint();
    void drawLineTwips(float x1, float y1, float x2, float y2);
    void applyPixelGeometry();

    float m_left = 0.0f;
    float m_top = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    std::optional<TwipsPerPixel> m_fixedFactors;
    QImage m_image;
    int m_paintRuns = 0;
    Qt::Orientation m_orientation = Qt::Horizontal;
};

}  // namespace tintwick
