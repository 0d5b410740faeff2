/*
 * Starts the program in stages and then runs its event loop. Arguments are parsed first,
 * process-wide choices follow, then the application object is built and a second launch hands its
 * addresses to the running one. After that come the root, the QML engine and the main window,
 * whose creation sets up the desktop integration. Later stages use earlier ones, so the locals are
 * declared in that order and destroyed in reverse.
 */
#include "app/errorhandlers.h"
#include "app/fullscreen.h"
#include "app/ondrilapp.h"
#include "app/ondrilapplication.h"
#include "app/testprobe.h"
#include "app/uilagprobe.h"
#include "heap/arenalimit.h"
#include "heap/hugepageheap.h"
#include "core/licences.h"
#include "core/localzone.h"
#include "core/log.h"
#include "core/zone.h"
#include "desktop/commandline.h"
#include "desktop/desktopintegration.h"
#include "desktop/singleinstance.h"
#include "player/mediaenginelibrary.h"

#include <QCoroQml>
#include <cstdio>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// There is no application object yet to ask for arguments(), so argv is decoded here; the program
// name stays at index 0.
QStringList rawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// --help and --version answer before anything needs a display.
int printAndExit(const CommandLine& line)
{
    FILE* out = line.action == CommandLine::Action::Error ? stderr : stdout;
    std::fputs(line.text.toLocal8Bit().constData(), out);
    return line.action == CommandLine::Action::Error ? 2 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    {
        // Before anything needs a display: --help, --version and unknown options answer at once.
        const CommandLine early =
            CommandLine::parse(CommandLine::withoutToolkitOptions(rawArguments(argc, argv)), QDir::currentPath());
        if (early.action != CommandLine::Action::Run)
            return printAndExit(early);
    }
    restartWithHugePageHeap(argv);
    limitHeapArenas();
    // The video item draws with OpenGL; this must be chosen before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pinLocalTimeZone();
    try {
        OndrilApplication app(argc, argv);
        app.setApplicationName(u"Talvero Ondril"_s);
        app.setOrganizationName(u"Talvero"_s);
        app.setApplicationVersion(QStringLiteral(ONDRIL_VERSION));
        app.setDesktopFileName(QStringLiteral(ONDRIL_APP_ID));

        // QGuiApplication has taken its own toolkit options out of arguments() by now; this parse
        // supplies the addresses used below.
        const CommandLine line = CommandLine::parse(app.arguments(), QDir::currentPath());
        if (line.action != CommandLine::Action::Run)
            return printAndExit(line);
        // A program already running for this user takes the addresses and comes to the front.
        SingleInstance instance(SingleInstance::defaultName());
        // A true answer ends this process with status 0, so listening starts only when no
        // hand-over took place.
        if (instance.handOver(line.addresses))
            return 0;
        instance.listen();

        initializeMediaEngineLibrary();
        Fullscreen::instance().ensureInitialized();
        installErrorHandlers();
        registerNativeLicenses();

        QQuickStyle::setStyle(u"Material"_s);
        QCoro::Qml::registerTypes();
        // The root outlives the engine and its screens; disposing it disposes the session.
        OndrilApp root({}, QLocale::system());
        QQmlApplicationEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        // QML finds the App singleton through a property that attach() sets on the engine, so this
        // has to precede load().
        root.attach(engine);
        routeQmlWarningsToLog(engine);
        UiLagProbe lagProbe;
        std::unique_ptr<DesktopIntegration> desktop;
        std::unique_ptr<TestProbe> testProbe;
        // Connected before load(), which creates the objects of a qrc address before it returns. A
        // failed load reports a null object; window is then null and desktop stays empty, which
        // the check after load() turns into status 1.
        QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&](QObject* object, const QUrl&) {
            auto* window = qobject_cast<QQuickWindow*>(object);
            Fullscreen::instance().attachWindow(window);
            if (window && !desktop)
                desktop = std::make_unique<DesktopIntegration>(&engine, window, root.session(),
                                                               DesktopIntegration::Options{});
            if (window && !testProbe)
                testProbe = TestProbe::fromEnvironment(window, root.session());
        });
        engine.load(QUrl(u"qrc:/Ondril/App/Main.qml"_s));
        if (engine.rootObjects().isEmpty() || !desktop) {
            log().error(u"qt"_s, u"the main window could not be created"_s);
            return 1;
        }
        desktop->listenTo(instance);
        desktop->open(line.addresses);
        const int status = app.exec();
        // Before the engine and the root it follows go.
        testProbe.reset();
        desktop.reset();
        return status;
    } catch (...) {
        // Exceptions from event handlers are already caught in OndrilApplication::notify(); this
        // one covers the set-up steps above.
        logZoneError(std::current_exception());
        return 1;
    }
}
