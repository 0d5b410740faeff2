#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The per-user key kept in a file only its owner may read (0600), for when no Secret Service is
// reachable. The file lives outside the store folder, so copying the store does not copy the key.
class KeyFile
{
public:
    explicit KeyFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // The key in the file, or absent when there is no file or it cannot be read. A file of the
    // wrong size is damaged and gives absent too.
    std::optional<QByteArray> read() const;
    // Writes a key (replacing any file) readable and writable by the owner only.
    bool write(const QByteArray& key, QString* error = nullptr) const;

private:
    QString m_path;
};
