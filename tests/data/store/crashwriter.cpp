#include "data/store/localstore.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <boost/json.hpp>
#include <cstdio>

using namespace Qt::StringLiterals;

// Writes a document and a cache list over and over, each of a random size and self-describing, so
// that a reader can tell a whole value from a cut one. Prints "ready" once both exist; the crash test
// kills it with SIGKILL at a random moment after that.
namespace {

std::string filler(QRandomGenerator& random, int length)
{
    std::string text(size_t(length), ' ');
    for (char& c : text)
        c = char('a' + random.bounded(26)); // compresses poorly, so writes take a while
    return text;
}

QCoro::Task<void> writeForever(LocalStore store)
{
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int round = 0;; ++round) {
        const int length = random.bounded(1, 200000);
        const boost::json::value document = {
            {"round", round}, {"length", length}, {"pad", filler(random, length)}};
        if (!(co_await store.write(u"p_1_userdata"_s, document)).isOk())
            std::exit(2);

        const int count = random.bounded(1, 6000);
        int made = 0;
        const auto items = [&]() -> std::optional<boost::json::value> {
            if (made >= count)
                return std::nullopt;
            ++made;
            return boost::json::value{{"count", count}, {"pad", filler(random, 20)}};
        };
        if (!(co_await store.writeCompact(u"p_1_live"_s, items)).isOk())
            std::exit(3);
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 1;
    const QString directory = QString::fromLocal8Bit(argv[1]);
    QTimer::singleShot(0, [directory] {
        [](QString folder) -> QCoro::Task<void> {
            Result<LocalStore> opened = co_await LocalStore::open(folder);
            if (!opened.isOk())
                std::exit(1);
            co_await writeForever(std::move(opened).value());
        }(directory);
    });
    return app.exec();
}
