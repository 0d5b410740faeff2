#include "app/errorhandlers.h"
#include "app/fullscreen.h"
#include "app/ondrilapp.h"
#include "app/ondrilapplication.h"
#include "heap/hugepageheap.h"
#include "core/licences.h"
#include "core/localzone.h"
#include "core/log.h"
#include "core/zone.h"
#include "player/mediaenginelibrary.h"

#include <QCoroQml>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    restartWithHugePageHeap(argv);
    // The video item draws with OpenGL; this must be chosen before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pinLocalTimeZone();
    try {
        OndrilApplication app(argc, argv);
        app.setApplicationName(u"Talvero Ondril"_s);
        app.setOrganizationName(u"Talvero"_s);
        app.setApplicationVersion(QStringLiteral(ONDRIL_VERSION));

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
        root.attach(engine);
        routeQmlWarningsToLog(engine);
        QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [](QObject* window, const QUrl&) {
            Fullscreen::instance().attachWindow(qobject_cast<QWindow*>(window));
        });
        engine.load(QUrl(u"qrc:/Ondril/App/Main.qml"_s));
        if (engine.rootObjects().isEmpty()) {
            log().error(u"qt"_s, u"the main window could not be created"_s);
            return 1;
        }
        return app.exec();
    } catch (...) {
        logZoneError(std::current_exception());
        return 1;
    }
}
