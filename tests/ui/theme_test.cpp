/*
 * Checks the colour and size rules the interface rests on: a scheme generated from one seed
 * colour, the conversion between sRGB and hue, chroma and tone, the light and dark themes, and the
 * size class for a width. The themes mix fixed brand colours with generated ones, so their test
 * compares some values with constants and others with a scheme generated on the spot. Most of the
 * cases are tables walked by a loop, and none needs a window or an event loop.
 */
#include "ui/apptheme.h"
#include "ui/color/colorscheme.h"
#include "ui/color/hct.h"
#include "ui/layout.h"

#include <gtest/gtest.h>

namespace {

// Keeps the alpha, as in "#ff36618e", so a colour with the wrong opacity also fails, and a failure
// prints readable colours.
QString hex(QRgb rgb) { return QColor::fromRgba(rgb).name(QColor::HexArgb); }

// One line of the table below. The pointer to member names the field once, and the loop reads it
// from both the light and the dark scheme.
struct Role
{
    const char* name;
    QRgb ColorScheme::*member;
    QRgb light;
    QRgb dark;
};

} // namespace

// Published tonal-spot colours for the seed #2196F3 (Flutter's fromSeed tests, which use the
// Material colour utilities): every palette, the tertiary hue turn, and the solver at gamut limits.
TEST(ColorScheme, TonalSpotMatchesPublishedColoursForAKnownSeed)
{
    const QRgb seed = 0xFF2196F3;
    const Role roles[] = {
        {"primary", &ColorScheme::primary, 0xff36618e, 0xffa0cafd},
        {"onPrimary", &ColorScheme::onPrimary, 0xffffffff, 0xff003258},
        {"primaryContainer", &ColorScheme::primaryContainer, 0xffd1e4ff, 0xff194975},
        {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, 0xff001d36, 0xffd1e4ff},
        {"secondary", &ColorScheme::secondary, 0xff535f70, 0xffbbc7db},
        {"secondaryContainer", &ColorScheme::secondaryContainer, 0xffd7e3f7, 0xff3b4858},
        {"tertiary", &ColorScheme::tertiary, 0xff6b5778, 0xffd6bee4},
        {"tertiaryContainer", &ColorScheme::tertiaryContainer, 0xfff2daff, 0xff523f5f},
        {"error", &ColorScheme::error, 0xffba1a1a, 0xffffb4ab},
        {"onError", &ColorScheme::onError, 0xffffffff, 0xff690005},
        {"errorContainer", &ColorScheme::errorContainer, 0xffffdad6, 0xff93000a},
        {"onErrorContainer", &ColorScheme::onErrorContainer, 0xff410002, 0xffffdad6},
        {"surface", &ColorScheme::surface, 0xfff8f9ff, 0xff111418},
        {"onSurface", &ColorScheme::onSurface, 0xff191c20, 0xffe1e2e8},
        {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 0xff43474e, 0xffc3c7cf},
        {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest, 0xffffffff, 0xff0b0e13},
        {"surfaceContainerLow", &ColorScheme::surfaceContainerLow, 0xfff2f3fa, 0xff191c20},
        {"surfaceContainer", &ColorScheme::surfaceContainer, 0xffeceef4, 0xff1d2024},
        {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh, 0xffe6e8ee, 0xff272a2f},
        {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, 0xffe1e2e8, 0xff32353a},
        {"outline", &ColorScheme::outline, 0xff73777f, 0xff8d9199},
        {"outlineVariant", &ColorScheme::outlineVariant, 0xffc3c7cf, 0xff43474e},
        {"inverseSurface", &ColorScheme::inverseSurface, 0xff2e3135, 0xffe1e2e8},
        {"onInverseSurface", &ColorScheme::onInverseSurface, 0xffeff0f7, 0xff2e3135},
        {"inversePrimary", &ColorScheme::inversePrimary, 0xffa0cafd, 0xff36618e},
    };
    // The second argument selects dark. The two schemes often trade tones: #d1e4ff is
    // primaryContainer in light and onPrimaryContainer in dark, so mixing them up shows in many
    // rows at once.
    const ColorScheme light = ColorScheme::tonalSpot(seed, false);
    const ColorScheme dark = ColorScheme::tonalSpot(seed, true);
    for (const Role& role : roles) {
        EXPECT_EQ(hex(light.*role.member), hex(role.light)) << "light " << role.name;
        EXPECT_EQ(hex(dark.*role.member), hex(role.dark)) << "dark " << role.name;
    }
}

TEST(Hct, RoundTripsColoursAndKnowsTheirTone)
{
    // A negative tone means that none is checked, only the round trip. Black, white and mid grey
    // have known tones of 0, 100 and about 50.
    struct Case { QRgb rgb; double tone; };
    const Case cases[] = {{0xFF000000, 0}, {0xFFFFFFFF, 100}, {0xFF777777, 50.0}, {0xFFE2171D, -1},
                          {0xFF0000FF, -1}, {0xFF6750A4, -1}};
    for (const Case& c : cases) {
        const Hct hct = Hct::fromRgb(c.rgb);
        if (c.tone >= 0)
            EXPECT_NEAR(hct.tone, c.tone, 0.6) << qPrintable(hex(c.rgb));
        // The way back must be exact to the last bit of each channel, not merely close.
        EXPECT_EQ(hex(Hct::toRgb(hct.hue, hct.chroma, hct.tone)), hex(c.rgb));
    }
    // A chroma no sRGB colour reaches at that tone still gives a colour of the asked tone.
    const QRgb clipped = Hct::toRgb(120, 200, 50);
    // The tone is measured on the colour that came back, so it is the chroma that must give way,
    // not the lightness.
    EXPECT_NEAR(colorscience::lstarFromRgb(clipped), 50, 1.0);
}

TEST(AppTheme, BrandRedIsThePrimaryOfBothAndOnlyDarkUsesTheDarkSurface)
{
    const QColor brand(u"#E2171D");
    const QColor darkSurface(u"#0E1116");
    // The theme is printed with a failure as isDark(), which tells the two passes apart.
    for (const AppTheme* theme : {&AppTheme::light(), &AppTheme::dark()}) {
        EXPECT_EQ(theme->primary(), brand) << theme->isDark();
        EXPECT_EQ(theme->onPrimary(), QColor(Qt::white)) << theme->isDark();
    }
    EXPECT_EQ(AppTheme::dark().surface(), darkSurface);
    EXPECT_NE(AppTheme::light().surface(), darkSurface);
    // The light surface is the generated near-white of the brand hue.
    EXPECT_EQ(hex(AppTheme::light().scheme().surface), hex(ColorScheme::tonalSpot(AppTheme::brandColor, false).surface));
    // Lightness runs from 0 to 100, so above 97 is nearly white.
    EXPECT_GT(colorscience::lstarFromRgb(AppTheme::light().scheme().surface), 97);
    // Component fills keep the scheme's colour with the rule's opacity.
    EXPECT_NEAR(AppTheme::dark().cardFill().alphaF(), 0.40, 0.01);
    // The tolerance leaves room for an alpha stored in 8 bits: 0.35 becomes 89/255, about 0.349.
    EXPECT_NEAR(AppTheme::dark().inputFill().alphaF(), 0.35, 0.01);
    EXPECT_NEAR(AppTheme::dark().divider().alphaF(), 0.30, 0.01);
}

TEST(Layout, SizeClassByWidth)
{
    struct Case { double width; Layout::SizeClass expected; };
    const Case cases[] = {{0, Layout::SizeClass::Compact}, {699, Layout::SizeClass::Compact},
                          {699.5, Layout::SizeClass::Compact}, {700, Layout::SizeClass::Medium},
                          {1099, Layout::SizeClass::Medium}, {1100, Layout::SizeClass::Expanded},
                          {3000, Layout::SizeClass::Expanded}};
    for (const Case& c : cases)
        EXPECT_EQ(Layout::of(c.width), c.expected) << c.width;
}
