/*
 * Converts colours between the host's models, with screen RGB as the hub: ScreenRgb leads from a
 * model to RGB and ConvertFromRgb from RGB to a model. The fractional arithmetic runs in doubles
 * and is rounded at the end by Whole, which also clamps to the component's range. Where there is
 * no screen colour or no conversion the result is nullopt, and ConvertToRgb then hands the colour
 * back as it was. The only shared state is the pair of inverse matrices, made on first use.
 */
#include "automation/HostColor.h"

#include <algorithm>
#include <cmath>

namespace tintwick {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Vector = std::array<double, 3>;

// NTSC YIQ from RGB; the I and Q rows sum to 0 so that greys have no chroma.
constexpr Matrix kYiqFromRgb = {{
    {0.299, 0.587, 0.114},
    {0.595716, -0.274453, -0.321263},
    {0.211456, -0.522591, 0.311135},
}};

// Linear sRGB to CIE XYZ, D65 white.
constexpr Matrix kXyzFromLinearRgb = {{
    {0.4124564, 0.3575761, 0.1804375},
    {0.2126729, 0.7151522, 0.0721750},
    {0.0193339, 0.1191920, 0.9503041},
}};

// The adjugate divided by the determinant, so m must not be singular; neither forward matrix above
// is.
Matrix Inverse(const Matrix& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

Vector Apply(const Matrix& m, const Vector& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Exact inverses of the forward matrices, so that only the rounding to whole
// components costs precision on a round trip.
const Matrix& RgbFromYiq() {
    // Computed on the first call; the language makes the initialization of a local static safe
    // across threads.
    static const Matrix inverse = Inverse(kYiqFromRgb);
    return inverse;
}
const Matrix& LinearRgbFromXyz() {
    static const Matrix inverse = Inverse(kXyzFromLinearRgb);
    return inverse;
}

std::int32_t Whole(double value, std::int32_t low, std::int32_t high) {
    if (!(value == value)) {  // NaN cannot come from finite inputs; keep it defined anyway
        return low;
    }
    // Clamping comes before rounding so that the result fits 32 bits however large the value.
    // lround takes halves away from zero: 127.5 becomes 128.
    const double clamped = std::clamp(value, static_cast<double>(low), static_cast<double>(high));
    return static_cast<std::int32_t>(std::lround(clamped));
}

std::int32_t Byte(double value) {
    return Whole(value, 0, 255);
}

Rgb RgbFromUnit(double r, double g, double b) {
    return {Byte(r * 255.0), Byte(g * 255.0), Byte(b * 255.0)};
}

// Hue sector arithmetic shared by HSB and HLS: chroma c, hue h in degrees,
// m added to every channel.
Rgb RgbFromHue(double h, double c, double m) {
    // The sector is the 60 degree slice of the hue, and x the channel that rises or falls within
    // it. Hue 90 gives sector 1.5 and x = c / 2, so red is c / 2, green c and blue 0. h must not
    // be negative; both callers clamp it to 0 to 359.
    const double sector = std::fmod(h, 360.0) / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(sector)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        // Sector 5, hues from 300 up.
        default:
            r = c, b = x;
            break;
    }
    return RgbFromUnit(r + m, g + m, b + m);
}

// Hue in degrees of unit RGB, 0 for greys.
double HueOf(double r, double g, double b) {
    const double max = std::max({r, g, b});
    const double d = max - std::min({r, g, b});
    // Greys leave here, before the divisions by d.
    if (d <= 0.0) {
        return 0.0;
    }
    double h = 0.0;
    // max is a copy of one of the channels, so exact comparison is sound. On a tie the formulas
    // agree: yellow gives 60 by red's and by green's.
    if (max == r) {
        h = 60.0 * std::fmod((g - b) / d, 6.0);
    } else if (max == g) {
        h = 60.0 * ((b - r) / d + 2.0);
    } else {
        h = 60.0 * ((r - g) / d + 4.0);
    }
    // fmod keeps the sign, so a red with more blue than green comes out negative: RGB 1, 0, 0.5
    // gives -30, which becomes 330.
    return h < 0.0 ? h + 360.0 : h;
}

std::int32_t WholeHue(double h) {
    const auto whole = static_cast<std::int32_t>(std::lround(h));
    // 359.6 rounds to 360, which is outside the hue's range and the same hue as 0.
    return whole >= 360 ? whole - 360 : whole;
}

// Uses the Y row of the YIQ matrix, so grey, black and white, and YIQ share one brightness. Pure
// red gives 76.245.
double GrayLevel(const Rgb& rgb) {
    return kYiqFromRgb[0][0] * rgb.red + kYiqFromRgb[0][1] * rgb.green +
           kYiqFromRgb[0][2] * rgb.blue;
}

// The sRGB curve from a stored channel to linear light, straight near black and a power above;
// Gamma goes the other way.
double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Gamma(double c) {
    // A Lab colour outside the sRGB gamut gives channels below 0 or above 1; each is cut off by
    // itself.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

constexpr double kLabDelta = 6.0 / 29.0;
// The cube root of CIE Lab, with a straight line near 0 where the root would be too steep. Both
// pieces give 6/29 at the joint, t = (6/29) cubed.
double LabF(double t) {
    return t > kLabDelta * kLabDelta * kLabDelta ? std::cbrt(t)
                                                 : t / (3.0 * kLabDelta * kLabDelta) + 4.0 / 29.0;
}
double LabFInverse(double t) {
    // The joint is tested on the root's side here, hence kLabDelta itself and not its cube.
    return t > kLabDelta ? t * t * t : 3.0 * kLabDelta * kLabDelta * (t - 4.0 / 29.0);
}
// The reference white is the XYZ of RGB white, so white maps to a = b = 0.
Vector WhitePoint() {
    return Apply(kXyzFromLinearRgb, {1.0, 1.0, 1.0});
}

HostColor Make(std::int32_t model, std::int32_t c0 = 0, std::int32_t c1 = 0, std::int32_t c2 = 0,
               std::int32_t c3 = 0) {
    return HostColor{model, {c0, c1, c2, c3}};
}

HostColor CmykFromRgb(const Rgb& rgb) {
    const double r = rgb.red / 255.0, g = rgb.green / 255.0, b = rgb.blue / 255.0;
    // Black takes all the darkness the three channels share, so the ink of the brightest channel
    // is 0. RGB 128, 64, 0 gives CMYK 0, 50, 100, 50.
    const double k = 1.0 - std::max({r, g, b});
    // For black the divisor 1 - k below would be 0.
    if (k >= 1.0) {
        return Make(kModelCmyk, 0, 0, 0, 100);
    }
    const auto part = [&](double v) { return Whole((1.0 - v - k) / (1.0 - k) * 100.0, 0, 100); };
    return Make(kModelCmyk, part(r), part(g), part(b), Whole(k * 100.0, 0, 100));
}

Rgb RgbFromCmyk(const HostColor& color) {
    // The share of light an ink lets through. CMYK 0, 50, 100, 50 gives 0.5, 0.25 and 0, which is
    // RGB 128, 64, 0.
    const auto keep = [&](int i) {
        return 1.0 - std::clamp(color.components[i] / 100.0, 0.0, 1.0);
    };
    const double k = keep(3);
    return RgbFromUnit(keep(0) * k, keep(1) * k, keep(2) * k);
}

// The four spot inks printed over each other at the tints (0 to 100) of the
// components: each ink lets through its own share of every channel.
Rgb Overprint(const HostColor& color) {
    // Starts from white paper and multiplies, so the order of the inks does not matter.
    double through[3] = {1.0, 1.0, 1.0};
    // The ink's place in the palette is also its component, so the palette must not hold more inks
    // than a colour has components.
    for (std::size_t ink = 0; ink < std::size(kSpotPalette); ++ink) {
        const double tint = std::clamp(color.components[ink] / 100.0, 0.0, 1.0);
        const Rgb& screen = kSpotPalette[ink].screen;
        const int channels[3] = {screen.red, screen.green, screen.blue};
        for (int i = 0; i < 3; ++i) {
            // Tint 0 leaves the channel alone, tint 1 multiplies it by the ink's own share. Half a
            // tint of an ink that blocks the channel lets through 0.5.
            through[i] *= 1.0 - tint * (1.0 - channels[i] / 255.0);
        }
    }
    return RgbFromUnit(through[0], through[1], through[2]);
}

}  // namespace

HostColor RgbColor(std::int32_t red, std::int32_t green, std::int32_t blue) {
    // Stores the components as given, without a range check.
    return Make(kModelRgb, red, green, blue);
}

// Stored components may lie outside their model's range. They are not refused: the channels of the
// result are clamped, and just an ink number outside its colour book yields nullopt.
std::optional<Rgb> ScreenRgb(const HostColor& color) {
    const auto& c = color.components;
    switch (color.model) {
        case kModelPantone:
        case kModelPantoneHex:
        case kModelSpot: {
            const std::span<const NamedInk> palette = Palette(color.model);
            if (c[0] >= 0 && static_cast<std::size_t>(c[0]) < palette.size()) {
                return palette[static_cast<std::size_t>(c[0])].screen;
            }
            return std::nullopt;
        }
        case kModelCmyk:
            return RgbFromCmyk(color);
        case kModelCmy:
            return Rgb{Byte(255.0 - c[0]), Byte(255.0 - c[1]), Byte(255.0 - c[2])};
        case kModelRgb:
            return Rgb{Byte(c[0]), Byte(c[1]), Byte(c[2])};
        case kModelHsb: {
            const double s = std::clamp(c[1] / 100.0, 0.0, 1.0);
            const double v = std::clamp(c[2] / 100.0, 0.0, 1.0);
            // Value is the brightest channel and v - chroma the darkest. HSB 0, 50, 100 has chroma
            // 0.5 over a base of 0.5, which is RGB 255, 128, 128.
            const double chroma = v * s;
            return RgbFromHue(std::clamp(c[0], 0, 359), chroma, v - chroma);
        }
        case kModelHls: {
            const double l = std::clamp(c[1] / 100.0, 0.0, 1.0);
            const double s = std::clamp(c[2] / 100.0, 0.0, 1.0);
            // The second component is lightness and the third saturation. Chroma is widest at
            // lightness 0.5 and vanishes at black and white: HLS 0, 25, 100 has chroma 0.5 over 0,
            // which is RGB 128, 0, 0.
            const double chroma = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
            return RgbFromHue(std::clamp(c[0], 0, 359), chroma, l - chroma / 2.0);
        }
        case kModelBlackWhite:
            // Any number but 0 counts as white.
            return c[0] == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
        case kModelGray:
            return Rgb{Byte(c[0]), Byte(c[0]), Byte(c[0])};
        case kModelRegistration:
            return Rgb{0, 0, 0};
        case kModelMultichannel:
            return Overprint(color);
        case kModelYiq: {
            // The matrix has no offsets, so it works on the 0 to 255 scale directly.
            const Vector rgb = Apply(RgbFromYiq(), {double(c[0]), double(c[1]), double(c[2])});
            return Rgb{Byte(rgb[0]), Byte(rgb[1]), Byte(rgb[2])};
        }
        case kModelLab: {
            // Components are in tenths: 500 is a lightness of 50, and fy is then 66 / 116.
            const double fy = (c[0] / 10.0 + 16.0) / 116.0;
            const double fx = fy + c[1] / 10.0 / 500.0;
            const double fz = fy - c[2] / 10.0 / 200.0;
            const Vector white = WhitePoint();
            const Vector xyz = {white[0] * LabFInverse(fx), white[1] * LabFInverse(fy),
                                white[2] * LabFInverse(fz)};
            const Vector lin = Apply(LinearRgbFromXyz(), xyz);
            return RgbFromUnit(Gamma(lin[0]), Gamma(lin[1]), Gamma(lin[2]));
        }
        // User ink, mixed and unknown codes.
        default:
            return std::nullopt;
    }
}

HostColor ConvertToRgb(const HostColor& color) {
    if (const std::optional<Rgb> rgb = ScreenRgb(color)) {
        return RgbColor(rgb->red, rgb->green, rgb->blue);
    }
    // Not reported as a failure; the caller can tell by the model, which is still the old one.
    return color;
}

std::optional<HostColor> ConvertFromRgb(Rgb rgb, std::int32_t model) {
    // The formulas below count on channels within 0 to 255; the CMY differences, for one, are not
    // clamped again.
    rgb = {std::clamp(rgb.red, 0, 255), std::clamp(rgb.green, 0, 255),
           std::clamp(rgb.blue, 0, 255)};
    const double r = rgb.red / 255.0, g = rgb.green / 255.0, b = rgb.blue / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    switch (model) {
        case kModelCmyk:
            return CmykFromRgb(rgb);
        case kModelCmy:
            return Make(kModelCmy, 255 - rgb.red, 255 - rgb.green, 255 - rgb.blue);
        case kModelRgb:
            return RgbColor(rgb.red, rgb.green, rgb.blue);
        case kModelHsb: {
            // Black has no saturation to compute; the test avoids 0 / 0.
            const double s = max <= 0.0 ? 0.0 : (max - min) / max;
            return Make(kModelHsb, WholeHue(HueOf(r, g, b)), Whole(s * 100.0, 0, 100),
                        Whole(max * 100.0, 0, 100));
        }
        case kModelHls: {
            const double l = (max + min) / 2.0;
            const double d = max - min;
            // When d is above 0 the lightness lies strictly between 0 and 1, so the divisor is not
            // 0.
            const double s = d <= 0.0 ? 0.0 : d / (1.0 - std::fabs(2.0 * l - 1.0));
            return Make(kModelHls, WholeHue(HueOf(r, g, b)), Whole(l * 100.0, 0, 100),
                        Whole(s * 100.0, 0, 100));
        }
        case kModelBlackWhite:
            // Rounded before the comparison, so a level of 127.5 counts as 128 and turns white, in
            // step with the grey model.
            return Make(kModelBlackWhite, Byte(GrayLevel(rgb)) >= 128 ? 1 : 0);
        case kModelGray:
            return Make(kModelGray, Byte(GrayLevel(rgb)));
        case kModelYiq: {
            const Vector yiq =
                Apply(kYiqFromRgb, {double(rgb.red), double(rgb.green), double(rgb.blue)});
            // The limits are the matrix's own extremes: 0.595716 * 255 rounds to 152 and 0.522591
            // * 255 to 133.
            return Make(kModelYiq, Whole(yiq[0], 0, 255), Whole(yiq[1], -152, 152),
                        Whole(yiq[2], -133, 133));
        }
        case kModelLab: {
            const Vector xyz = Apply(kXyzFromLinearRgb, {Linear(r), Linear(g), Linear(b)});
            const Vector white = WhitePoint();
            const double fx = LabF(xyz[0] / white[0]);
            const double fy = LabF(xyz[1] / white[1]);
            const double fz = LabF(xyz[2] / white[2]);
            // Times 10 for tenths. White has all three values at 1 and gives 1000, 0, 0.
            return Make(kModelLab, Whole((116.0 * fy - 16.0) * 10.0, 0, 1000),
                        Whole(500.0 * (fx - fy) * 10.0, -1280, 1270),
                        Whole(200.0 * (fy - fz) * 10.0, -1280, 1270));
        }
        // Colour books, inks, registration, multichannel and mixed cannot be reached from RGB.
        default:
            return std::nullopt;
    }
}

}  // namespace tintwick
