# Precompiled headers: the Qt, QCoro and JSON headers every file of a library includes are parsed once
# per target instead of once per file (most of a compile step's time in the sanitizer build).
# ondril_pch(target HEADERS...) adds them when ONDRIL_PCH is on.
function(ondril_pch target)
  if(ONDRIL_PCH AND NOT ONDRIL_FUZZ)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

set(ONDRIL_PCH_CORE <QObject> <QString> <QByteArray> <QList> <QHash> <QDateTime> <QUrl> <QTimer>
    <QCoroTask> <QCoroNetworkReply> <QNetworkReply> <memory> <optional> <variant> <functional>
    <algorithm> <vector> <string>)
set(ONDRIL_PCH_PLAYER ${ONDRIL_PCH_CORE} <QQuickItem> <QQuickWindow>)
set(ONDRIL_PCH_QUICK ${ONDRIL_PCH_PLAYER} <QQmlEngine> <QAbstractListModel> <QCoroQmlTask>)
