#pragma once

#include <QString>

// Short real media made by ffmpeg for playback tests: 6 seconds of 320x240 test pattern at 25 fps
// with a red band across the top (to tell up from down), and a 440 Hz tone in English. Made on
// first use and kept in the build folder; safe when several test processes ask at once.
enum class MediaFixture {
    mp4,    // H.264/AAC in MP4, index at the front, plus an English text subtitle "SUBTITLE LINE"
    mpegts, // H.264/AAC in MPEG-TS, as live channels send it
};

// The fixture's file, or an empty text when ffmpeg failed (the reason goes to stderr).
QString mediaFixturePath(MediaFixture fixture);
