/*
 * Lets a client on a local socket look into a running Qt Quick scene. accept() hooks each
 * connection up to read(), which splits a line into a verb and an argument. The state, item and
 * items requests are answered at once from a walk over the scene, while sync polls on a timer
 * until the scene is still and a frame was swapped. The scene is mostly read through class, object
 * and property names given as strings, so a rename in QML changes the answers without a compile
 * error. Syncs and busyReasons() share one Motion record, because behaviours are judged by
 * comparing one look with the next.
 */
#include "app/testprobe.h"

#include "core/log.h"
#include "state/session.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Every object of the scene: the QObject tree and the visual tree (popups' items live under the
// overlay, not under the object that declares the popup).
void walk(QObject* object, const std::function<void(QObject*)>& visit, QSet<QObject*>& seen)
{
    // The two trees overlap, so an object can be reached twice; the set keeps it to one visit and
    // ends the recursion.
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    visit(object);
    for (QObject* child : object->children())
        walk(child, visit, seen);
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems())
            walk(child, visit, seen);
}

void forEachObject(QQuickWindow* window, const std::function<void(QObject*)>& visit)
{
    if (!window)
        return;
    QSet<QObject*> seen;
    walk(window->contentItem(), visit, seen);
    // Popups and other non-visual objects can hang on the window itself rather than on its content
    // item. Sharing the set with the first walk keeps them from being visited twice.
    for (QObject* child : window->children())
        walk(child, visit, seen);
}

// "PlayerScreen" for an instance of PlayerScreen.qml; C++ types keep their class name.
QString typeName(const QObject* object)
{
    if (!object)
        return {};
    // The engine puts a marker and a number behind the QML name: "PlayerScreen_QMLTYPE_12" is cut
    // at the marker to "PlayerScreen". A name without a marker leaves cut at -1 and stays whole.
    QString name = QString::fromLatin1(object->metaObject()->className());
    qsizetype cut = name.indexOf("_QMLTYPE_"_L1);
    if (cut < 0)
        cut = name.indexOf("_QML_"_L1);
    if (cut > 0)
        name.truncate(cut);
    return name;
}

// A page by its QML type, or by its objectName when it is a plain Qt Quick item around one.
QString pageName(const QObject* page)
{
    const QString type = typeName(page);
    return type.startsWith("QQuick"_L1) && !page->objectName().isEmpty() ? page->objectName() : type;
}

// The key of an enum property as text, so that answers don't depend on the enum's numbers. A
// property that isn't an enum gives its value as text, and one that doesn't exist gives an empty
// string.
QString enumKey(const QObject* object, const char* property)
{
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0)
        return {};
    const QMetaProperty prop = meta->property(index);
    const QVariant value = prop.read(object);
    if (prop.isEnumType())
        return QString::fromLatin1(prop.enumerator().valueToKey(value.toInt()));
    return value.toString();
}

QObject* objectProperty(const QObject* object, const char* property)
{
    // Null passes through, and a missing property also reads as null, so callers can chain lookups
    // and test only the last result.
    return object ? object->property(property).value<QObject*>() : nullptr;
}

// Opacity multiplies down the visual tree: an item at 0.5 inside a parent at 0.5 is seen at 0.25.
double effectiveOpacity(const QQuickItem* item)
{
    double opacity = 1.0;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

QJsonObject describe(QQuickItem* item)
{
    // Scene coordinates start at the window's top left corner, so a client can aim input at this
    // rectangle.
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QJsonObject out{{u"found"_s, true},
                    {u"type"_s, typeName(item)},
                    {u"x"_s, rect.x()},
                    {u"y"_s, rect.y()},
                    {u"width"_s, rect.width()},
                    {u"height"_s, rect.height()},
                    {u"visible"_s, item->isVisible()},
                    {u"enabled"_s, item->isEnabled()},
                    {u"opacity"_s, effectiveOpacity(item)},
                    {u"focus"_s, item->hasActiveFocus()}};
    const QVariant text = item->property("text");
    if (text.isValid() && text.canConvert<QString>())
        out.insert(u"text"_s, text.toString());
    // A few looks the steps check: a field marked in error, a switch or chip that is on.
    for (const char* flag : {"error", "checked", "current"}) {
        const QVariant value = item->property(flag);
        // A flag is reported only where the item has it as a bool; a missing key means "no such
        // property", not false.
        if (value.isValid() && value.typeId() == QMetaType::Bool)
            out.insert(QString::fromLatin1(flag), value.toBool());
    }
    return out;
}

// Visible on the window: shown, with a size, and at least partly inside it.
bool onScreen(QQuickItem* item)
{
    // The size is checked first because an empty rectangle has nothing to show. Opacity plays no
    // part here: a fully transparent item still counts, and describe() reports its opacity.
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0 || !item->window())
        return false;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return rect.intersects(QRectF(QPointF(0, 0), item->window()->size()));
}

// The items on screen with this objectName, in reading order: by their top edge, then by their
// left edge. Items at the same point keep the order of the walk, so repeated requests list an
// unchanged scene the same way.
QList<QQuickItem*> named(QQuickWindow* window, const QString& name)
{
    QList<QQuickItem*> found;
    forEachObject(window, [&](QObject* object) {
        if (object->objectName() == name)
            if (auto* item = qobject_cast<QQuickItem*>(object); item && onScreen(item))
                found.append(item);
    });
    std::stable_sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        const QPointF pa = a->mapToScene(QPointF(0, 0));
        const QPointF pb = b->mapToScene(QPointF(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    // An animated number may end a rounding error away from its goal, and the two sides may differ
    // in type (int 1 against double 1.0), so numbers are compared as doubles with a tolerance.
    // Other values need plain equality.
    if (aNumber && bNumber)
        return std::abs(x - y) < 1e-6;
    return a == b;
}

} // namespace

// A Behavior's animation reports no running state of its own; it counts as moving while its
// property has not reached the value it was given and changed in the last 300 ms (frames of a
// software renderer under load come seldom; a value held that long is not moving).
struct TestProbe::Motion
{
    struct Seen
    {
        QVariant value;
        qint64 changedAtMs = 0;
    };
    // Keyed by address only: busyIn() looks the pointers up but doesn't dereference the stored
    // ones, so an entry may outlive its object until the next look.
    QHash<QObject*, Seen> behaviours;
    QElapsedTimer clock;
};

namespace {

constexpr qint64 stillAfterMs = 300;

// One look at the scene, giving a readable reason for each thing still moving. It also updates the
// motion record, so the result for a behaviour depends on earlier looks.
QStringList busyIn(QQuickWindow* window, TestProbe::Motion& motion)
{
    QStringList busy;
    QHash<QObject*, TestProbe::Motion::Seen> seenNow;
    if (!motion.clock.isValid())
        motion.clock.start();
    const qint64 nowMs = motion.clock.elapsed();
    forEachObject(window, [&](QObject* object) {
        // Names the object by its type and the nearest QObject ancestor with an objectName, since
        // animations and transitions seldom have a name themselves.
        const auto where = [&] {
            QObject* owner = object;
            while (owner && owner->objectName().isEmpty())
                owner = owner->parent();
            return owner ? typeName(object) + u" in "_s + owner->objectName() : typeName(object);
        };
        if (object->inherits("QQuickStackView")) {
            if (object->property("busy").toBool())
                busy.append(u"page change ("_s + where() + u")"_s);
        } else if (object->inherits("QQuickPopup")) {
            // A popup turns visible before it is fully opened and stays visible while it closes,
            // so the two properties differ just during its transitions.
            if (object->property("visible").toBool() != object->property("opened").toBool())
                busy.append(u"popup opening or closing ("_s + where() + u")"_s);
        } else if (object->inherits("QQuickTransition")) {
            if (object->property("running").toBool())
                busy.append(u"transition ("_s + where() + u")"_s);
        } else if (object->inherits("QQuickAbstractAnimation")) {
            // Spinners loop for ever; only animations that end are waited for.
            if (object->property("running").toBool() && !object->property("paused").toBool()
                && object->property("loops").toInt() > 0)
                busy.append(u"animation ("_s + where() + u")"_s);
        } else if (object->inherits("QQuickBehavior")) {
            const QQmlProperty target = object->property("targetProperty").value<QQmlProperty>();
            const QVariant goal = object->property("targetValue");
            // This return, like the one below, leaves only the visit of this object; the walk goes
            // on.
            if (!target.isValid() || !goal.isValid() || !object->property("enabled").toBool())
                return;
            const QVariant now = target.read();
            if (sameValue(now, goal))
                return;
            // A first sighting or a new value starts the wait at this look; an unchanged value
            // keeps its older time. A value first seen at 1000 ms and still short of its goal
            // counts as moving at 1200 ms (200 < 300) but no longer at 1300 ms.
            TestProbe::Motion::Seen seen{now, nowMs};
            const auto before = motion.behaviours.constFind(object);
            if (before != motion.behaviours.cend() && sameValue(before->value, now))
                seen.changedAtMs = before->changedAtMs;
            seenNow.insert(object, seen);
            if (nowMs - seen.changedAtMs < stillAfterMs)
                busy.append(u"behaviour on "_s + target.name() + u" ("_s + where() + u")"_s);
        } else if (object->inherits("QQuickFlickable")) {
            if (object->property("moving").toBool())
                busy.append(u"scrolling ("_s + where() + u")"_s);
        } else if (object->inherits("QQuickLoader")) {
            if (enumKey(object, "status") == "Loading"_L1)
                busy.append(u"loading ("_s + where() + u")"_s);
        }
    });
    // Replacing the whole record drops behaviours that arrived, were disabled or are gone, so an
    // old time can't be carried into their next animation.
    motion.behaviours = std::move(seenNow);
    return busy;
}

// The root stack's pages, the first as the screen its body shows.
QList<QQuickItem*> pagesOf(QQuickWindow* window)
{
    QList<QQuickItem*> pages;
    QObject* stack = nullptr;
    forEachObject(window, [&](QObject* object) {
        // The first match in walk order wins, so a stack of the same name met later is ignored.
        if (!stack && object->objectName() == "rootStack"_L1)
            stack = object;
    });
    if (!stack)
        return pages;
    const int depth = stack->property("depth").toInt();
    for (int i = 0; i < depth; ++i) {
        QQuickItem* page = nullptr;
        QMetaObject::invokeMethod(stack, "get", Q_RETURN_ARG(QQuickItem*, page), Q_ARG(int, i));
        // The root page is only a frame: what it shows is the item of the loader-like "rootBody"
        // directly under it. Without a loaded item the entry becomes null.
        if (page && page->objectName() == "rootPage"_L1)
            if (QObject* body = page->findChild<QObject*>(u"rootBody"_s, Qt::FindDirectChildrenOnly))
                page = qobject_cast<QQuickItem*>(objectProperty(body, "item"));
        // Null pages are appended too, so that positions in the list match positions in the stack.
        pages.append(page);
    }
    return pages;
}

// The controls say whether they are shown through their model.
bool controlsShown(QObject* controls)
{
    // A "shown" property on the controls themselves takes precedence; the model is asked only when
    // there is none.
    const QVariant own = controls->property("shown");
    if (own.isValid())
        return own.toBool();
    QObject* model = objectProperty(controls, "model");
    return model && model->property("shown").toBool();
}

QJsonValue playerOf(QQuickItem* page)
{
    if (!page)
        return QJsonValue::Null;
    QQuickItem* screen = page->objectName() == "playerScreen"_L1 ? page : page->findChild<QQuickItem*>(u"playerScreen"_s);
    QObject* model = objectProperty(screen, "model");
    // A model can only come from an existing screen, so past this check screen is not null either,
    // which the findChild below relies on.
    if (!model)
        return QJsonValue::Null;
    QObject* controller = objectProperty(model, "controller");
    auto* controls = screen->findChild<QQuickItem*>(u"playerControls"_s);
    QJsonObject player{{u"title"_s, model->property("title").toString()},
                       {u"live"_s, model->property("isLive").toBool()},
                       {u"failure"_s, model->property("showsFailure").toBool()},
                       {u"controlsShown"_s, controls && controls->isVisible() && controlsShown(controls)}};
    // Without a controller the phase, position and duration keys are left out, while the rest of
    // the answer stays.
    if (controller) {
        player.insert(u"phase"_s, enumKey(controller, "phase"));
        player.insert(u"position"_s, controller->property("position").toLongLong());
        player.insert(u"duration"_s, controller->property("duration").toLongLong());
    }
    return player;
}

bool isItemView(const QObject* object)
{
    return object->inherits("QQuickItemView");
}

QJsonObject viewSummary(QQuickItem* view)
{
    return {{u"objectName"_s, view->objectName()}, {u"type"_s, typeName(view)},
            {u"count"_s, view->property("count").toInt()}};
}

} // namespace

TestProbe::TestProbe(const QString& socketPath, QQuickWindow* window, Session* session, QObject* parent)
    : QObject(parent),
      m_server(new QLocalServer(this)),
      m_window(window),
      m_session(session),
      m_motion(std::make_unique<Motion>())
{
    // A socket file left behind by a run that ended abruptly would make listen() fail, so it is
    // removed first.
    QLocalServer::removeServer(socketPath);
    // Limits the socket to the current user; the option has to be set before listen() to take
    // effect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath))
        log().error(u"probe"_s, u"cannot listen on %1: %2"_s.arg(socketPath, m_server->errorString()));
    else
        log().info(u"probe"_s, u"listening on %1"_s.arg(socketPath));
    connect(m_server, &QLocalServer::newConnection, this, &TestProbe::accept);
}

// Defined here because the header only declares Motion, and unique_ptr needs the complete type to
// delete it.
TestProbe::~TestProbe() = default;

// An unset and an empty variable both mean no probe. The probe made here has no QObject parent, so
// the returned pointer is its sole owner.
std::unique_ptr<TestProbe> TestProbe::fromEnvironment(QQuickWindow* window, Session* session)
{
    const QString path = qEnvironmentVariable("ONDRIL_TEST_PROBE");
    if (path.isEmpty() || !window)
        return nullptr;
    return std::make_unique<TestProbe>(path, window, session);
}

void TestProbe::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestProbe::read(QLocalSocket* socket)
{
    // A request that has only partly arrived stays in the socket's buffer until a later readyRead
    // completes its line.
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine()).trimmed();
        const QString verb = line.section(u' ', 0, 0);
        // Everything after the first space is the argument, so "item play button" asks for the
        // name "play button".
        const QString rest = line.section(u' ', 1).trimmed();
        if (verb == "sync"_L1) {
            bool given = false;
            const int ceiling = rest.toInt(&given);
            // A missing, unreadable, zero or negative ceiling falls back to 30000 ms. The call
            // returns before the scene is still, so a request sent behind a sync can be answered
            // ahead of it.
            startSync(socket, given && ceiling > 0 ? ceiling : 30000);
        } else if (verb == "state"_L1) {
            answer(socket, state());
        } else if (verb == "item"_L1) {
            answer(socket, item(rest));
        } else if (verb == "items"_L1) {
            answer(socket, items(rest));
        } else {
            answer(socket, {{u"error"_s, u"unknown request: "_s + line}});
        }
    }
}

void TestProbe::answer(QLocalSocket* socket, const QJsonObject& reply)
{
    // Compact JSON contains no line breaks, so the newline marks the end of the reply.
    socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
    socket->flush();
}

void TestProbe::startSync(QLocalSocket* socket, int ceilingMs)
{
    // Input the display server already holds for us is read and delivered first.
    QGuiApplication::sync();

    // The state of one sync, kept alive by the callbacks that share it. The client may hang up
    // meanwhile, hence the guarded socket pointer.
    struct Pending
    {
        QPointer<QLocalSocket> socket;
        QElapsedTimer clock;
        int stillTicks = 0;
        bool drawing = false;
        // A frame signal already queued from the render thread may still arrive after the answer.
        bool answered = false;
        QMetaObject::Connection frame;
    };
    auto pending = std::make_shared<Pending>();
    pending->socket = socket;
    pending->clock.start();
    auto* tick = new QTimer(this);
    tick->setInterval(10);

    const auto finish = [this, pending, tick](QJsonObject reply) {
        if (pending->answered)
            return;
        pending->answered = true;
        // frameSwapped comes with every later frame as well; disconnecting also lets go of the
        // state its callback holds.
        QObject::disconnect(pending->frame);
        tick->stop();
        tick->deleteLater();
        if (pending->socket)
            answer(pending->socket, reply);
    };

    connect(tick, &QTimer::timeout, this, [this, pending, tick, ceilingMs, finish] {
        if (!pending->socket || !m_window) {
            finish({{u"ok"_s, false}, {u"busy"_s, QJsonArray{u"the window is gone"_s}}});
            return;
        }
        // Checked before the drawing test, so that a frame that never comes also ends at the
        // ceiling, with its own reason.
        if (pending->clock.elapsed() > ceilingMs) {
            QStringList busy = busyIn(m_window, *m_motion);
            if (pending->drawing)
                busy.append(u"no frame drawn"_s);
            finish({{u"ok"_s, false}, {u"busy"_s, QJsonArray::fromStringList(busy)}});
            return;
        }
        if (pending->drawing)
            return;
        // Still on two looks in a row: what a queued call or a timer of zero starts shows on the second.
        if (!busyIn(m_window, *m_motion).isEmpty()) {
            pending->stillTicks = 0;
            return;
        }
        // Looks that go still, busy, still, still count 1, 0, 1, 2, and only the last one moves on
        // to the frame.
        if (++pending->stillTicks < 2)
            return;
        // A window that isn't exposed is not expected to draw, so waiting for a frame could run to
        // the ceiling; stillness is enough here.
        if (!m_window->isExposed()) {
            finish({{u"ok"_s, true}});
            return;
        }
        // From here on the ticks only watch the ceiling and for a lost client or window. The
        // signal is connected before the update is requested, so its frame can't be missed.
        pending->drawing = true;
        pending->frame = connect(m_window, &QQuickWindow::frameSwapped, this,
                                 [finish] { finish({{u"ok"_s, true}}); });
        // A still scene draws nothing by itself, so a frame has to be asked for.
        m_window->update();
    });
    tick->start();
}

QStringList TestProbe::busyReasons() const
{
    // Though const, this updates the shared motion record. A behaviour short of its goal is always
    // reported on its first look, as there is no earlier value to compare.
    return busyIn(m_window, *m_motion);
}

QJsonObject TestProbe::state() const
{
    QJsonObject out;
    const QList<QQuickItem*> pages = pagesOf(m_window);
    QJsonArray pageTypes;
    for (QQuickItem* page : pages)
        pageTypes.append(page ? pageName(page) : QString());
    out.insert(u"pages"_s, pageTypes);
    QQuickItem* top = pages.isEmpty() ? nullptr : pages.last();

    // Stays -1 when no home screen is visible or it has no model.
    int section = -1;
    for (QQuickItem* home : named(m_window, u"homeScreen"_s))
        if (QObject* model = objectProperty(home, "model"))
            section = model->property("selectedIndex").toInt();
    out.insert(u"section"_s, section);

    QJsonObject focus;
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (focused) {
        focus.insert(u"objectName"_s, focused->objectName());
        focus.insert(u"type"_s, typeName(focused));
        // The focus often sits on an unnamed inner item, so the nearest named visual ancestor is
        // given as well.
        QQuickItem* namedOne = focused;
        while (namedOne && namedOne->objectName().isEmpty())
            namedOne = namedOne->parentItem();
        focus.insert(u"named"_s, namedOne ? namedOne->objectName() : QString());
    }
    out.insert(u"focus"_s, focus);

    QJsonArray popups;
    forEachObject(m_window, [&](QObject* object) {
        if (object->inherits("QQuickPopup") && object->property("visible").toBool())
            popups.append(QJsonObject{{u"type"_s, typeName(object)},
                                      {u"objectName"_s, object->objectName()},
                                      {u"opened"_s, object->property("opened").toBool()}});
    });
    out.insert(u"popups"_s, popups);

    out.insert(u"session"_s, m_session ? QString::fromLatin1(QMetaEnum::fromType<Session::Phase>().valueToKey(
                                             static_cast<int>(m_session->phase())))
                                       : QString());
    out.insert(u"player"_s, playerOf(top));

    // The list in use: the one holding the focus, else the largest one shown on the top page.
    QQuickItem* view = focused;
    while (view && !isItemView(view))
        view = view->parentItem();
    QJsonArray lists;
    QQuickItem* largest = nullptr;
    if (top) {
        QSet<QObject*> seen;
        walk(top, [&](QObject* object) {
            auto* item = qobject_cast<QQuickItem*>(object);
            if (!item || !isItemView(item) || !onScreen(item))
                return;
            lists.append(viewSummary(item));
            // Compares areas: 800 by 600 (480000) beats 1000 by 400 (400000). On equal areas the
            // first one met stays.
            if (!largest || item->width() * item->height() > largest->width() * largest->height())
                largest = item;
        }, seen);
    }
    if (!view)
        view = largest;
    // Null means no list at all, which differs from a list with 0 rows.
    out.insert(u"rows"_s, view ? QJsonValue(view->property("count").toInt()) : QJsonValue::Null);
    out.insert(u"lists"_s, lists);

    out.insert(u"window"_s, QJsonObject{{u"width"_s, m_window ? m_window->width() : 0},
                                        {u"height"_s, m_window ? m_window->height() : 0}});
    return out;
}

QJsonObject TestProbe::item(const QString& name) const
{
    const QList<QQuickItem*> found = named(m_window, name);
    // Not being found is a normal answer, so a client can poll for an item to appear.
    if (found.isEmpty())
        return {{u"found"_s, false}};
    return describe(found.first());
}

QJsonObject TestProbe::items(const QString& name) const
{
    QJsonArray all;
    for (QQuickItem* item : named(m_window, name))
        all.append(describe(item));
    return {{u"items"_s, all}};
}
