#pragma once

#include <QObject>
#include <QPointer>
#include <QTranslator>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppText;
class QJSEngine;
class QQmlEngine;

// Lets QML's qsTrId() look keys up in the interface language, so that a change of language
// re-labels every open screen through QQmlEngine::retranslate().
class TextTranslator : public QTranslator
{
public:
    explicit TextTranslator(const AppText& texts) : m_texts(texts) {}
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    const AppText& m_texts;
};

// The interface texts for QML, as the singleton Texts: plain keys go through qsTrId(); what needs
// a computation (failures, placeholders) is here, and bindings that use it also read `code` so
// they follow a change of language.
class UiTexts : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Texts)
    QML_SINGLETON
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY changed)

public:
    // The engine's texts are the ones given to provide(); without them, English of its own.
    static UiTexts* create(QQmlEngine* engine, QJSEngine*);
    // Call before the engine builds anything that uses Texts; the texts must outlive the engine.
    static void provide(QQmlEngine& engine, AppText& texts);
    ~UiTexts() override;

    QString code() const;
    bool rightToLeft() const;

    Q_INVOKABLE QString t(const QString& key, const QVariantMap& values = {}) const;
    // Fills "{name}" placeholders of an already looked-up text.
    Q_INVOKABLE QString fill(const QString& text, const QVariantMap& values) const;
    Q_INVOKABLE QString failureTitle(const QVariant& failure) const;
    Q_INVOKABLE QString failureBody(const QVariant& failure) const;
    Q_INVOKABLE bool failureRetryable(const QVariant& failure) const;
    // The Material icon name for the failure's kind.
    Q_INVOKABLE QString failureIcon(const QVariant& failure) const;

Q_SIGNALS:
    void changed();

private:
    UiTexts(QQmlEngine* engine, AppText* texts);

    std::unique_ptr<AppText> m_own;
    AppText* m_texts;
    QPointer<QQmlEngine> m_engine;
    TextTranslator m_translator;
};
