/*
 * Makes the test clips and pictures on demand with ffmpeg and ImageMagick's convert, and keeps
 * them in a cache folder. A file's name holds a hash of what it was made from, so asking again for
 * the same thing finds the existing file. The live, film and image methods each work out a name
 * and hand ensure() a function that makes the file; ensure() sees to it that concurrent threads
 * make it once and that only finished files get the final name. Live loops are also kept in memory
 * by title, under the same mutex that guards the in-progress flags.
 */
#include "mediastore.h"

#include "process.h"
#include "rng.h"
#include "tsloop.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Part of every cache name: changing how media is made invalidates what was kept.
constexpr const char* recipe = "r1";

// Zero-padded to 16 digits, so names built from it have a fixed length.
std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Gives a drawtext option: the font file when it is installed, otherwise a family name for ffmpeg
// to look up.
std::string fontFile(bool mono)
{
    const char* path = mono ? "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
                            : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    return fs::exists(path) ? std::string("fontfile=") + path : std::string(mono ? "font=Mono" : "font=Sans");
}

// The colons are escaped because a plain one separates options in ffmpeg's filter syntax. 3725
// seconds gives 01\:02\:05.
std::string clock(int seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d\\:%02d\\:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// The picture of every clip: the title at the top, a yellow clock line at the bottom.
std::string overlayFilter(const std::string& titleFile, const std::string& clockText)
{
    return "[0:v]drawtext=" + fontFile(false) + ":textfile=" + titleFile +
           ":fontsize=22:fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=6:x=(w-tw)/2:y=16,"
           "drawtext=" +
           fontFile(true) + ":text='" + clockText +
           "':fontsize=24:fontcolor=yellow:box=1:boxcolor=black@0.6:boxborderw=6:x=(w-tw)/2:y=h-th-16[v]";
}

// ffmpeg's quiet start and the generated test picture of the given size.
std::vector<std::string> testPictureInput(int width, int height)
{
    return {
        "ffmpeg",    "-hide_banner",
        "-loglevel", "error",
        "-nostdin",  "-y",
        "-f",        "lavfi",
        "-i",        "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=25"};
}

// ffmpeg stamps packets in 90 kHz ticks; the clip's length is from the earliest start to the latest end.
std::int64_t measureTicks(const std::string& file)
{
    // Has ffprobe write one "pts,duration" line per packet to a file beside the clip, which is
    // removed again afterwards. Any failure or an empty listing gives 0.
    const std::string listing = file + ".packets";
    const int status = Process::run(
        {"ffprobe", "-v", "error", "-show_entries", "packet=pts,duration", "-of", "csv=p=0", file}, listing);
    std::int64_t first = -1, last = 0;
    if (status == 0) {
        std::ifstream in(listing);
        std::string line;
        while (std::getline(in, line)) {
            long long pts = 0, duration = 0;
            // A line without a readable time is skipped; one without a duration counts as zero
            // long.
            if (std::sscanf(line.c_str(), "%lld,%lld", &pts, &duration) < 1)
                continue;
            // Packets of sound and picture are interleaved and need not come in time order, hence
            // the minimum and maximum. Packets "126000,3600" and "129600,3600" give 133200 -
            // 126000 = 7200 ticks, or 0.08 seconds.
            first = first < 0 ? pts : std::min<std::int64_t>(first, pts);
            last = std::max<std::int64_t>(last, pts + duration);
        }
    }
    std::error_code ignored;
    fs::remove(listing, ignored);
    return first < 0 ? 0 : last - first;
}

} // namespace

MediaStore::MediaStore(std::string cacheDir, Scenario::Media media)
    : m_dir(std::move(cacheDir)), m_media(media)
{
    std::error_code ignored;
    fs::create_directories(m_dir, ignored);
}

// Extensions not listed here, mp4 and m4v among them, get the mp4 type.
std::string MediaStore::contentTypeFor(const std::string& extension)
{
    if (extension == "mkv")
        return "video/x-matroska";
    if (extension == "avi")
        return "video/x-msvideo";
    if (extension == "ts")
        return "video/mp2t";
    if (extension == "mov")
        return "video/quicktime";
    if (extension == "webm")
        return "video/webm";
    return "video/mp4";
}

// Process id and counter keep the names of parallel calls and processes apart. The caller has to
// delete the file.
std::string MediaStore::tempFile(const std::string& tag, const std::string& content) const
{
    static std::atomic<int> counter{0};
    // In the system's temp folder: ffmpeg's filter syntax reads this path, so it holds no odd characters.
    const std::string path = (fs::temp_directory_path() / ("fake-panel-" + std::to_string(::getpid()) + "-" +
                                                           std::to_string(counter++) + "-" + tag))
                                 .string();
    // The unnamed stream closes at the end of this statement, so the content is written out before
    // the path is handed to ffmpeg.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Returns the path of the cached file, calling make with a temporary path if it doesn't exist yet,
// or an empty string on failure. The mutex is not held while make runs, so different files can be
// made in parallel.
std::string MediaStore::ensure(const std::string& fileName,
                               const std::function<bool(const std::string&)>& make)
{
    const std::string path = m_dir + "/" + fileName;
    {
        std::unique_lock lock(m_mutex);
        // Waits while another thread makes the same file. Afterwards the file is looked for again:
        // if the other thread failed it is still absent, and this thread makes its own attempt.
        m_made.wait(lock, [&] { return !m_making[fileName]; });
        if (fs::exists(path))
            return path;
        m_making[fileName] = true;
    }
    // Process and thread id are in the name because the flags in memory don't reach other
    // processes that use the same cache folder.
    const std::string temporary = path + ".part-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    bool ok = make(temporary);
    std::error_code error;
    // A rename within one folder is atomic, so a reader finds either no file or a complete one.
    if (ok)
        fs::rename(temporary, path, error);
    ok = ok && !error;
    if (!ok)
        fs::remove(temporary, error);
    {
        // Cleared after failure too, or the threads waiting for this name would never wake up to
        // try.
        std::lock_guard lock(m_mutex);
        m_making[fileName] = false;
    }
    m_made.notify_all();
    return ok ? path : std::string();
}

// Looks in memory first, then on disk through ensure(), and loads the clip outside the lock. Two
// threads may therefore load the same title at once; the later one replaces the entry, and both
// results stay usable. Returns null when the clip can't be made or loaded.
std::shared_ptr<const TsLoop> MediaStore::liveLoop(const std::string& title)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_loops.find(title); it != m_loops.end())
            return it->second;
    }
    const auto& m = m_media;
    // Everything that can differ between live clips goes into the key, so a change of size or
    // length leads to a new file instead of an old one.
    const std::uint64_t key =
        Rng::hash(std::string(recipe) + "|live|" + title + "|" + std::to_string(m.width) + "x" +
                  std::to_string(m.height) + "|" + std::to_string(m.liveLoopSeconds));
    const std::string name = "live-" + hex(key) + ".ts";
    const std::string file = ensure(name, [&](const std::string& out) {
        const std::string text = tempFile("title.txt", title);
        // Gives a title its own steady pitch from 220 to 819 Hz; a remainder of 220, for example,
        // sounds at 440 Hz.
        const int tone = 220 + static_cast<int>(key % 600);
        const std::string filter = overlayFilter(text, "LIVE %{pts\\:hms}");
        std::vector<std::string> args = testPictureInput(m.width, m.height);
        // Both generated inputs are endless, so -t is what makes ffmpeg stop. At 25 frames a
        // second, a group of 25 with scene-cut detection off puts a key frame at every second. The
        // output format is named because the temporary file name has no extension ffmpeg could go
        // by.
        args.insert(args.end(), {"-f",
                                 "lavfi",
                                 "-i",
                                 "sine=frequency=" + std::to_string(tone) + ":sample_rate=48000",
                                 "-filter_complex",
                                 filter,
                                 "-map",
                                 "[v]",
                                 "-map",
                                 "1:a",
                                 "-t",
                                 std::to_string(std::max(2, m.liveLoopSeconds)),
                                 "-c:v",
                                 "libx264",
                                 "-preset",
                                 "ultrafast",
                                 "-tune",
                                 "zerolatency",
                                 "-g",
                                 "25",
                                 "-keyint_min",
                                 "25",
                                 "-sc_threshold",
                                 "0",
                                 "-pix_fmt",
                                 "yuv420p",
                                 "-b:v",
                                 "300k",
                                 "-c:a",
                                 "aac",
                                 "-b:a",
                                 "64k",
                                 "-ac",
                                 "2",
                                 "-metadata:s:a:0",
                                 "language=eng",
                                 "-f",
                                 "mpegts",
                                 out});
        const int status = Process::run(args, {}, m_dir + "/ffmpeg-last-error.txt");
        std::error_code ignored;
        fs::remove(text, ignored);
        if (status != 0)
            return false;
        // The length goes next to the clip before the clip gets its final name.
        const std::int64_t ticks = measureTicks(out);
        // A clip whose length can't be measured counts as failed, and ensure() deletes it.
        if (ticks <= 0)
            return false;
        std::ofstream(out + ".ticks") << ticks;
        fs::rename(out + ".ticks", m_dir + "/" + name + ".ticks", ignored);
        return true;
    });
    if (file.empty())
        return nullptr;
    std::int64_t ticks = 0;
    std::ifstream(file + ".ticks") >> ticks;
    // Reached when the length file is missing or unreadable, as the value is then 0. The clip is
    // measured again and the file rewritten for the next start.
    if (ticks <= 0) {
        ticks = measureTicks(file);
        std::ofstream(file + ".ticks") << ticks;
    }
    auto loop = TsLoop::load(file, ticks);
    std::lock_guard lock(m_mutex);
    if (loop) {
        // A simple bound on memory: the map is emptied once it holds 65 loops. Loops still in use
        // live on through their shared pointers, and dropped ones are loaded again from disk.
        if (m_loops.size() > 64)
            m_loops.clear();
        m_loops[title] = loop;
    }
    return loop;
}

// Makes a film with a clock, two sound tracks and, where the container takes them, subtitles. An
// extension missing from the table yields an mp4 file, in both content and name.
std::string MediaStore::film(const std::string& title, const std::string& extension, int seconds)
{
    static const std::map<std::string, std::string> muxers{{"mp4", "mp4"}, {"m4v", "mp4"},
                                                           {"mov", "mov"}, {"mkv", "matroska"},
                                                           {"avi", "avi"}, {"ts", "mpegts"}};
    const auto muxer = muxers.find(extension);
    const std::string format = muxer == muxers.end() ? "mp4" : muxer->second;
    const auto& m = m_media;
    // Raised before the key is computed, so requests for 0, 1 and 2 seconds share one file.
    seconds = std::max(2, seconds);
    const std::uint64_t key = Rng::hash(std::string(recipe) + "|film|" + title + "|" + format + "|" +
                                        std::to_string(seconds) + "|" + std::to_string(m.width));
    return ensure(
        "film-" + hex(key) + "." + (muxer == muxers.end() ? "mp4" : extension), [&](const std::string& out) {
            const std::string text = tempFile("title.txt", title);
            std::string srt;
            // One cue starts every 5 seconds and lasts 2.5. The condition makes each end before
            // the clip does: for 12 seconds there are cues at 0 and 5, but none at 10, as 10 + 2
            // is not below 12.
            for (int s = 0, n = 1; s + 2 < seconds; s += 5, ++n) {
                char cue[128];
                std::snprintf(cue, sizeof cue, "%d\n00:%02d:%02d,000 --> 00:%02d:%02d,500\nSubtitle %d\n\n",
                              n, s / 60 % 60, s % 60, (s + 2) / 60 % 60, (s + 2) % 60, n);
                srt += cue;
            }
            const std::string subtitles = tempFile("subtitles.srt", srt);
            const bool withSubtitles = format == "mp4" || format == "mov" || format == "matroska";
            const std::string filter = overlayFilter(text, "%{pts\\:hms} / " + clock(seconds));
            std::vector<std::string> args = testPictureInput(m.width, m.height);
            args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-f",
                                     "lavfi", "-i", "sine=frequency=660:sample_rate=48000"});
            if (withSubtitles)
                args.insert(args.end(), {"-i", subtitles});
            // The numbers are input positions: 0 is the picture, 1 and 2 are the tones, 3 the
            // subtitles. The subtitles are added last so that the others keep their numbers when
            // there are none.
            args.insert(args.end(), {"-filter_complex", filter, "-map", "[v]", "-map", "1:a", "-map", "2:a"});
            // Matroska stores SRT text as it is, while mp4 and mov need it converted to mov_text.
            if (withSubtitles)
                args.insert(args.end(), {"-map", "3:s", "-c:s", format == "matroska" ? "srt" : "mov_text",
                                         "-metadata:s:s:0", "language=eng"});
            // The tracks differ in pitch as well as in language tag, 440 Hz for English and 660 Hz
            // for French, so a switch between them can be heard.
            args.insert(args.end(), {"-t",
                                     std::to_string(seconds),
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "ultrafast",
                                     "-g",
                                     "50",
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-b:v",
                                     "250k",
                                     "-c:a",
                                     "aac",
                                     "-b:a",
                                     "48k",
                                     "-ac",
                                     "2",
                                     "-metadata:s:a:0",
                                     "language=eng",
                                     "-metadata:s:a:1",
                                     "language=fra"});
            // Moves the index to the front of the file, so a player can start without first
            // reading the end.
            if (format == "mp4" || format == "mov")
                args.insert(args.end(), {"-movflags", "+faststart"});
            args.insert(args.end(), {"-f", format, out});
            const int status = Process::run(args, {}, m_dir + "/ffmpeg-last-error.txt");
            std::error_code ignored;
            fs::remove(text, ignored);
            fs::remove(subtitles, ignored);
            return status == 0;
        });
}

// Draws the text centred on a plain coloured picture. The kind sets the size, with 256 by 256 for
// kinds not named below; the suffix test also catches "series-backdrop".
std::string MediaStore::image(const std::string& kind, const std::string& text)
{
    int width = 256, height = 256;
    if (kind == "poster" || kind == "cover")
        width = 300, height = 450;
    else if (kind.ends_with("backdrop"))
        width = 640, height = 360;
    else if (kind == "still")
        width = 320, height = 180;
    // Posters and covers keep their caption clear of the corners where the player draws its badges
    // ("i2" names that layout, so pictures cached in the older one are not served for it).
    const bool tall = kind == "poster" || kind == "cover";
    const std::uint64_t key = Rng::hash(std::string(recipe) + (tall ? "|image|i2|" : "|image|") + kind + "|" + text);
    static constexpr std::uint32_t colours[] = {0x2a4d69, 0x693a2a, 0x2a6950, 0x4b2a69,
                                                0x69602a, 0x2a5f69, 0x692a4f, 0x3d692a};
    // Taken from the key, so the same kind and text keep their colour even if the cache is
    // emptied.
    const std::uint32_t colour = colours[key % 8];
    return ensure("image-" + hex(key) + ".png", [&](const std::string& out) {
        char background[16];
        std::snprintf(background, sizeof background, "#%06x", colour);
        // caption: reads "@file" and expands "%" escapes; neither should come from a name.
        std::string caption;
        for (const char c : text) {
            // Doubling makes the character literal: "50%" is passed as "50%%".
            if (c == '%' || c == '\\')
                caption += c;
            caption += c;
        }
        // The @ has a special meaning only at the very start, so a space in front is enough to
        // disarm it.
        if (!caption.empty() && caption.front() == '@')
            caption.insert(caption.begin(), ' ');
        // The caption is drawn smaller and the border in the same colour fills it up to full size.
        // A poster of 300 by 450 has margins of 18 and 56, so the caption is 264 by 338, and 264 +
        // 36 and 338 + 112 give the full size again.
        const int pad = std::max(8, width / 16);
        const int padY = tall ? height / 8 : pad;
        const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        std::vector<std::string> args{
            "convert",
            "-size",
            std::to_string(width - 2 * pad) + "x" + std::to_string(height - 2 * padY),
            "-background",
            background,
            "-fill",
            "white"};
        if (fs::exists(font))
            args.insert(args.end(), {"-font", font});
        // The png: prefix sets the format, which the temporary name doesn't show.
        args.insert(args.end(), {"-gravity", "center", "caption:" + caption, "-bordercolor", background,
                                 "-border", std::to_string(pad) + "x" + std::to_string(padY), "-depth", "8",
                                 "png:" + out});
        // The exit status alone is not relied on: the picture must also exist and not be empty
        // before ensure() keeps it.
        return Process::run(args) == 0 && fs::exists(out) && fs::file_size(out) > 0;
    });
}
