/*
 * Converts colours between sRGB and hue, chroma and tone, with hue and chroma taken from the CAM16
 * colour model and tone being L*. Hct::fromRgb runs the model forwards. Hct::toRgb inverts it with
 * Newton steps in findResultByJ and, when that finds no displayable colour, has bisectToLimit
 * search the surface of the RGB cube at the same luminance and hue. Both directions share
 * ViewingConditions::standard(), and the solver adds SolverMatrices, built from it on first use.
 * Linear channels and Y run from 0 to 100 throughout.
 */
#include "ui/color/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double pi = std::numbers::pi;

// The middle row gives luminance and sums to 1, so a grey's Y equals its linear channel value. The
// same weights are repeated in yFromLinrgb and lstarFromRgb and have to stay equal.
constexpr Mat3 srgbToXyz{{{0.41233895, 0.35762064, 0.18051042},
                          {0.2126, 0.7152, 0.0722},
                          {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 xyzToCam16Rgb{{{0.401288, 0.650173, -0.051461},
                              {-0.250268, 1.204414, 0.045854},
                              {-0.002079, 0.048952, 0.953127}}};
constexpr Vec3 whitePointD65{95.047, 100.0, 108.883};

// Treats v as a column vector: each result entry is one matrix row times v, despite the argument
// order.
Vec3 multiply(const Vec3& v, const Mat3& m)
{
    return {v[0] * m[0][0] + v[1] * m[0][1] + v[2] * m[0][2], v[0] * m[1][0] + v[1] * m[1][1] + v[2] * m[1][2],
            v[0] * m[2][0] + v[1] * m[2][1] + v[2] * m[2][2]};
}

// Cofactors divided by the determinant, which must not be zero.
Mat3 inverse(const Mat3& m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0],
                 h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {{{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
             {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
             {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}}};
}

double signum(double x) { return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0); }

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign, so -30 stays -30 and becomes 330 below, while 750 gives 30.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// The added four full turns make the hue differences passed in here positive before fmod, so the
// result lies in one turn from 0.
double sanitizeRadians(double angle) { return std::fmod(angle + pi * 8, pi * 2); }

double labF(double t)
{
    // A cube root above e and a straight line below it. At t = 0 the line gives 16 / 116, which
    // lstarFromY turns into a lightness of 0.
    constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16) / 116;
}

double labInvf(double ft)
{
    constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}

// sRGB component 0..255 to linear 0..100, and back.
double linearized(int component)
{
    // Dark components use the straight part of the sRGB curve: 10 / 255 is about 0.0392, below the
    // limit, and gives about 0.30.
    const double normalized = component / 255.0;
    return normalized <= 0.040449936 ? normalized / 12.92 * 100.0
                                     : std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// Left unrounded, between 0 and 255, because bisectToLimit needs to know where a value lies
// between two 8-bit steps.
double trueDelinearized(double linear)
{
    const double normalized = linear / 100.0;
    const double delinearized =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return delinearized * 255.0;
}

// The clamp also absorbs channels slightly above 100, which findResultByJ lets through.
int delinearized(double linear) { return std::clamp(int(std::lround(trueDelinearized(linear))), 0, 255); }

QRgb rgbFromLinear(const Vec3& linear)
{
    return qRgb(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

QRgb rgbFromLstar(double lstar)
{
    // With equal channels Y is the linear value itself. Tone 50 gives Y of about 18.4 and the
    // component 119.
    const int component = delinearized(colorscience::yFromLstar(lstar));
    return qRgb(component, component, component);
}

// Constants of the colour model that depend on the surroundings and not on the colour, so they are
// computed once and shared by both directions.
struct ViewingConditions
{
    double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
    Vec3 rgbD;

    static const ViewingConditions& standard()
    {
        // The first argument comes to about 11.73, from a Y of about 18.4 for L* 50.
        static const ViewingConditions conditions = make(200.0 / pi * colorscience::yFromLstar(50.0) / 100.0, 50.0, 2.0);
        return conditions;
    }

    static ViewingConditions make(double adaptingLuminance, double backgroundLstar, double surround)
    {
        ViewingConditions vc{};
        const Vec3 rgbW = multiply(whitePointD65, xyzToCam16Rgb);
        const double f = 0.8 + surround / 10.0;
        // Interpolates between fixed points for the surround. The standard value 2.0 gives f = 1.0
        // and c = 0.69.
        vc.c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        vc.nc = f;
        // Blends between full adaptation and none: d = 1 scales the white point's response to 100
        // in each channel, d = 0 leaves a factor of 1.
        for (int i = 0; i < 3; ++i)
            vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        vc.flRoot = std::pow(vc.fl, 0.25);
        // The floor of 0.1 keeps n above zero, since nbb divides by a power of it.
        vc.n = colorscience::yFromLstar(std::max(0.1, backgroundLstar)) / whitePointD65[1];
        vc.z = 1.48 + std::sqrt(vc.n);
        vc.nbb = 0.725 / std::pow(vc.n, 0.2);
        vc.ncb = vc.nbb;
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(vc.fl * vc.rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * factor / (factor + 27.13);
        }
        // The response to white, formed with the same weights as p2 in Hct::fromRgb, so that white
        // comes out with J = 100.
        vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
        return vc;
    }
};

// Linear sRGB (0..100) straight to the cone responses scaled by the viewing conditions, so the
// solver below skips XYZ.
struct SolverMatrices
{
    Mat3 scaledDiscountFromLinrgb;
    Mat3 linrgbFromScaledDiscount;

    static const SolverMatrices& get()
    {
        static const SolverMatrices matrices = [] {
            const ViewingConditions& vc = ViewingConditions::standard();
            SolverMatrices m{};
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) {
                    double sum = 0;
                    for (int k = 0; k < 3; ++k)
                        sum += xyzToCam16Rgb[row][k] * srgbToXyz[k][col];
                    // Folds adaptation and the luminance factor into each row, so hueOf can apply
                    // the compression straight to the product.
                    m.scaledDiscountFromLinrgb[row][col] = sum * vc.rgbD[row] * vc.fl / 100.0;
                }
            m.linrgbFromScaledDiscount = inverse(m.scaledDiscountFromLinrgb);
            return m;
        }();
        return matrices;
    }
};

constexpr Vec3 yFromLinrgb{0.2126, 0.7152, 0.0722};

double chromaticAdaptation(double component)
{
    // Compresses the magnitude towards a limit of 400 and restores the sign afterwards, as a power
    // of a negative number would be NaN.
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted)
{
    const double adaptedAbs = std::abs(adapted);
    // Above 400, where the compression has no inverse, the quotient turns negative; the clamp to 0
    // keeps pow from returning NaN.
    const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

double hueOf(const Vec3& linrgb)
{
    const Vec3 sd = multiply(linrgb, SolverMatrices::get().scaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(sd[0]), gA = chromaticAdaptation(sd[1]), bA = chromaticAdaptation(sd[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    // In radians from -pi to pi, whereas the target hue runs from 0 to two pi; areInCyclicOrder
    // evens out the difference.
    return std::atan2(b, a);
}

bool areInCyclicOrder(double a, double b, double c)
{
    // True when b is met before c on the way up from a, even across zero. In degrees, 350, 10, 40
    // compares 20 with 50 and holds; 350, 40, 10 does not.
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

Vec3 setCoordinate(const Vec3& source, double coordinate, const Vec3& target, int axis)
{
    // Finds where the line from source to target crosses the given value on one axis. The two must
    // differ on that axis; bisectToLimit skips axes where they are equal.
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
            source[2] + (target[2] - source[2]) * t};
}

bool isBounded(double x) { return 0.0 <= x && x <= 100.0; }

// The n-th of the 12 edges' intersections of the RGB cube with the plane of constant Y, or none.
std::optional<Vec3> nthVertex(double y, int n)
{
    const double kR = yFromLinrgb[0], kG = yFromLinrgb[1], kB = yFromLinrgb[2];
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    Vec3 v;
    // Two channels sit at 0 or 100 and the third is solved from Y: red for n below 4, green below
    // 8, blue after that. For y = 80 and n = 2, green is 100 and blue 0, so red is (80 - 71.52) /
    // 0.2126, about 39.9, and the point counts.
    if (n < 4) {
        v = {(y - coordA * kG - coordB * kB) / kR, coordA, coordB};
        return isBounded(v[0]) ? std::optional(v) : std::nullopt;
    }
    if (n < 8) {
        v = {coordB, (y - coordB * kR - coordA * kB) / kG, coordA};
        return isBounded(v[1]) ? std::optional(v) : std::nullopt;
    }
    v = {coordA, coordB, (y - coordA * kR - coordB * kG) / kB};
    return isBounded(v[2]) ? std::optional(v) : std::nullopt;
}

std::array<Vec3, 2> bisectToSegment(double y, double targetHue)
{
    // The constant-Y plane cuts the cube in a polygon, and this function looks for the side whose
    // hue range holds the target. The -1 values stand for no vertex found yet.
    Vec3 left{-1, -1, -1}, right = left;
    double leftHue = 0, rightHue = 0;
    bool initialized = false, uncut = true;
    for (int n = 0; n < 12; ++n) {
        const std::optional<Vec3> mid = nthVertex(y, n);
        if (!mid)
            continue;
        const double midHue = hueOf(*mid);
        if (!initialized) {
            // The first vertex serves as both ends, meaning the whole hue circle is still open.
            left = right = *mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        // While both ends share one hue the arc test cannot succeed, so uncut lets the second
        // vertex through. After that, vertices outside the remaining arc are ignored, which is why
        // their order does not matter.
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = *mid;
                rightHue = midHue;
            } else {
                left = *mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// The linear value whose sRGB encoding lies halfway between two 8-bit steps.
double criticalPlaneValue(int index)
{
    // Plane k separates the bytes k and k + 1, so index 9 stands for the encoded value 9.5.
    const double normalized = (index + 0.5) / 255.0;
    return normalized <= 0.040449936 ? normalized / 12.92 * 100.0
                                     : std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

Vec3 bisectToLimit(double y, double targetHue)
{
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    // Narrows the segment one channel at a time until its ends are at most one rounding boundary
    // apart in that channel, always keeping the target hue between them.
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane, rPlane;
        if (left[axis] < right[axis]) {
            // Rounds outwards so that the planes enclose the segment: an encoded left end of 10.2
            // gives plane 9 and a right end of 20.7 gives plane 21.
            lPlane = int(std::floor(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::ceil(trueDelinearized(right[axis]) - 0.5));
        } else {
            lPlane = int(std::ceil(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::floor(trueDelinearized(right[axis]) - 0.5));
        }
        // The planes run from -1 to 255, a span of 256, so eight halvings bring them next to each
        // other.
        for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = setCoordinate(left, criticalPlaneValue(mPlane), right, axis);
            const double midHue = hueOf(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                // The hue of the right end is not tracked, because the test above only needs that
                // of the left.
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    // Both ends lie on the constant-Y plane, so their midpoint keeps the requested luminance.
    return {(left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2};
}

// Newton steps on J for the colour of that hue and chroma at luminance y; none when out of gamut.
std::optional<QRgb> findResultByJ(double hueRadians, double chroma, double y)
{
    const ViewingConditions& vc = ViewingConditions::standard();
    // A rough starting guess that the loop refines: y = 25 starts at J = 55.
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians), hCos = std::cos(hueRadians);
    for (int iteration = 0; iteration < 5; ++iteration) {
        const double jNormalized = j / 100.0;
        // Avoids dividing by zero when J is 0; zero chroma gives zero in any case.
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        // This and the lines down to linrgb undo the steps of Hct::fromRgb in reverse order, so
        // constants changed there must change here as well.
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos, b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                          inverseChromaticAdaptation(bA)};
        const Vec3 linrgb = multiply(scaled, SolverMatrices::get().linrgbFromScaledDiscount);
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return std::nullopt;
        const double fnj = yFromLinrgb[0] * linrgb[0] + yFromLinrgb[1] * linrgb[1] + yFromLinrgb[2] * linrgb[2];
        // Also guards the Newton step below, which divides by fnj.
        if (fnj <= 0)
            return std::nullopt;
        // The fifth pass accepts its result however close it is, so the loop always returns by
        // then.
        if (iteration == 4 || std::abs(fnj - y) < 0.002) {
            // A channel above the limit means the colour cannot be shown; the extra 0.01 tolerates
            // numerical error at the edge of the gamut.
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return std::nullopt;
            return rgbFromLinear(linrgb);
        }
        // Treats Y as growing with the square of J, so its slope is 2 * fnj / j. With j = 50, fnj
        // = 20 and y = 18 the step leads to 47.5.
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return std::nullopt;
}

} // namespace

namespace colorscience {

double lstarFromY(double y) { return labF(y / 100.0) * 116.0 - 16.0; }

double yFromLstar(double lstar) { return 100.0 * labInvf((lstar + 16.0) / 116.0); }

double lstarFromRgb(QRgb argb)
{
    const double y = 0.2126 * linearized(qRed(argb)) + 0.7152 * linearized(qGreen(argb)) +
                     0.0722 * linearized(qBlue(argb));
    return lstarFromY(y);
}

} // namespace colorscience

Hct Hct::fromRgb(QRgb argb)
{
    const ViewingConditions& vc = ViewingConditions::standard();
    const Vec3 linear{linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))};
    const Vec3 xyz = multiply(linear, srgbToXyz);
    // Goes through XYZ in two steps, without the combined matrix that the solver uses.
    const Vec3 cone = multiply(xyz, xyzToCam16Rgb);
    Vec3 adapted;
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * cone[i];
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * adapted[0] + -12.0 * adapted[1] + adapted[2]) / 11.0;
    const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
    const double u = (20.0 * adapted[0] + 20.0 * adapted[1] + 21.0 * adapted[2]) / 20.0;
    const double p2 = (40.0 * adapted[0] + 20.0 * adapted[1] + adapted[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / pi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    // Tone comes from the luminance, not from j, which serves only to scale the chroma. That is
    // why toRgb can turn tone straight into Y.
    return {hue, alpha * std::sqrt(j / 100.0), colorscience::lstarFromRgb(argb)};
}

QRgb Hct::toRgb(double hue, double chroma, double tone)
{
    // Near-zero chroma is grey, and at the ends of the tone range only black or white is left, so
    // hue and chroma are dropped. Tones below 0 or above 100 end as black or white through the
    // clamp in delinearized.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return rgbFromLstar(tone);
    const double hueRadians = sanitizeDegrees(hue) / 180.0 * pi;
    const double y = colorscience::yFromLstar(tone);
    if (const std::optional<QRgb> exact = findResultByJ(hueRadians, chroma, y))
        return *exact;
    // Keeps the hue and tone and gives up chroma, down to the most that can be shown.
    return rgbFromLinear(bisectToLimit(y, hueRadians));
}
