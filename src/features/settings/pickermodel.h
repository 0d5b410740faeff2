#pragma once

#include "pickeroption.h"
#include "ui/dialogrequest.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The state of one PickerDialog: what the awaiting caller asked for (title, current value,
// options, search hint, no-match text), the search, the options it keeps, and the answer: a
// Choice for a row, nothing for Cancel.
class PickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DialogRequest* request READ request WRITE setRequest NOTIFY requestChanged)
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QString current READ current NOTIFY loaded)
    // Empty when the picker has no search field.
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY loaded)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY loaded)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY queryChanged)
    // Nothing left to show and a text to say so.
    Q_PROPERTY(bool showsNoMatch READ showsNoMatch NOTIFY queryChanged)

public:
    enum Role { ValueRole = Qt::UserRole + 1, LabelRole, HelpRole, SelectedRole };

    explicit PickerModel(QObject* parent = nullptr);

    DialogRequest* request() const { return m_request; }
    void setRequest(DialogRequest* request);
    QString title() const { return m_title; }
    QString current() const { return m_current; }
    QString searchHint() const { return m_searchHint; }
    QString noMatchText() const { return m_noMatchText; }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    int count() const { return int(m_shown.size()); }
    bool showsNoMatch() const { return m_shown.isEmpty() && !m_noMatchText.isEmpty(); }

    // The inputs of a picker request: title, current, options ({value, label, help} maps),
    // searchHint, noMatch. Starts with an empty search.
    Q_INVOKABLE void load(const QVariantMap& inputs);
    // The row's value becomes the answer.
    Q_INVOKABLE void choose(int row);
    // Closed without a choice.
    Q_INVOKABLE void cancel();
    // The row of the current value among the shown ones, or -1.
    Q_INVOKABLE int currentRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void requestChanged();
    void loaded();
    void queryChanged();

private:
    void refilter();

    QPointer<DialogRequest> m_request;
    QString m_title;
    QString m_current;
    QString m_searchHint;
    QString m_noMatchText;
    QString m_query;
    QList<PickerOption> m_options;
    QList<PickerOption> m_shown;
};
