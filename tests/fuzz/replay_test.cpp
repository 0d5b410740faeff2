#include "core/gzip.h"
#include "entries/fuzzentries.h"
#include "support/realdata/realdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Every input kept under regressions/<target>/ (each one a crash, hang or broken check the fuzzers
// found) and a small slice of the real data go through the same entry functions the fuzz targets drive.
namespace {

struct Input
{
    QString name;
    QByteArray bytes;
};

[[noreturn]] void throwFailure(const std::string& reason)
{
    throw std::runtime_error(reason);
}

QList<Input> filesUnder(const QString& folder, const QStringList& patterns = {})
{
    QList<Input> inputs;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            inputs.append({file.fileName(), file.readAll()});
    }
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    return inputs;
}

// About `count` of the files, spread over the sorted list; big ones are left to the fuzzers.
QList<Input> slice(const QList<Input>& all, int count)
{
    QList<Input> small;
    for (const Input& input : all) {
        if (input.bytes.size() <= 256 * 1024)
            small.append(input);
    }
    QList<Input> picked;
    const qsizetype step = std::max<qsizetype>(1, small.size() / count);
    for (qsizetype i = 0; i < small.size(); i += step)
        picked.append(small[i]);
    return picked;
}

// Playlist lines as single inputs: the addresses, or the titles after the information lines' last comma.
QList<Input> playlistLines(const QList<Input>& playlists, bool titles, int count)
{
    QList<Input> lines;
    for (const Input& playlist : playlists) {
        for (const QByteArray& line : playlist.bytes.split('\n')) {
            const QByteArray text = line.trimmed();
            if (titles && text.startsWith("#EXTINF"))
                lines.append({playlist.name + u" title"_s, text.mid(text.lastIndexOf(',') + 1)});
            else if (!titles && !text.isEmpty() && !text.startsWith('#'))
                lines.append({playlist.name + u" address"_s, text});
            if (lines.size() >= count)
                return lines;
        }
    }
    return lines;
}

QList<Input> realDataSlice(std::string_view target)
{
    if (!RealData::present())
        return {};
    const auto playlists = slice(filesUnder(RealData::path(u"m3u"_s), {u"*.m3u"_s, u"*.m3u8"_s}), 12);
    const auto answers = slice(filesUnder(RealData::path(u"xtream"_s), {u"*.json"_s}), 12);
    if (target == "m3u")
        return playlists;
    if (target == "server_url")
        return playlistLines(playlists, false, 300);
    if (target == "title_tags")
        return playlistLines(playlists, true, 300);
    if (target == "xmltv")
        return slice(filesUnder(RealData::path(u"xmltv"_s), {u"*.xml"_s}), 12);
    if (target == "gzip") {
        QList<Input> packed;
        for (const Input& answer : answers.mid(0, 4))
            packed.append({answer.name + u".gz"_s, Gzip::compress(answer.bytes)});
        return packed;
    }
    return answers;
}

class FuzzReplay : public ::testing::TestWithParam<std::string_view>
{
protected:
    void SetUp() override { FuzzEntries::setFailureHandler(throwFailure); }
    void TearDown() override { FuzzEntries::setFailureHandler(nullptr); }

    void replay(const QList<Input>& inputs)
    {
        const FuzzEntries::Target* target = FuzzEntries::find(GetParam());
        ASSERT_NE(target, nullptr);
        for (const Input& input : inputs) {
            try {
                target->run({reinterpret_cast<const std::uint8_t*>(input.bytes.constData()), size_t(input.bytes.size())});
            } catch (const std::exception& e) {
                ADD_FAILURE() << input.name.toStdString() << ": " << e.what();
            }
        }
    }
};

std::vector<std::string_view> targetNames()
{
    std::vector<std::string_view> names;
    for (const auto& target : FuzzEntries::targets())
        names.push_back(target.name);
    return names;
}

} // namespace

TEST_P(FuzzReplay, KeptInputs)
{
    const QString folder = QDir(QString::fromUtf8(ONDRIL_FUZZ_REGRESSIONS)).filePath(QString::fromUtf8(GetParam()));
    replay(filesUnder(folder));
}

TEST_P(FuzzReplay, RealDataSlice)
{
    ONDRIL_SKIP_WITHOUT_REALDATA();
    const QList<Input> inputs = realDataSlice(GetParam());
    ASSERT_FALSE(inputs.isEmpty());
    replay(inputs);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targetNames()),
                         [](const auto& info) { return std::string(info.param); });
