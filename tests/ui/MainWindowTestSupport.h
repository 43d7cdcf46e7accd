#pragma once

// Shared by the main window and start-up tests: the shipped configuration,
// small photos, a copy of the bundled sample album, and a watch for Qt's
// complaints about widgets used from the wrong thread.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QStringList>

#include "app/AppStartup.h"
#include "app/CApplicationConfig.h"
#include "tests/support/CopyFolder.h"
#include "ui/main/CManiDialog.h"

namespace mainwin_test {

// The configuration beside the program in the build tree.
inline QString BuiltConfigPath()
{
    return QStringLiteral(PAGORA_BIN_DIR "/Config/App.config");
}

// Loads the built configuration and the initial layout, as start-up does
// (without touching the desktop's file associations).
inline bool LoadTestConfiguration()
{
    FreeApplicationConfig();
    StartupOptions options;
    options.registerFileAssociation = false;
    options.configPath = BuiltConfigPath();
    return StartApplication(options);
}

// A small solid photo at path (folders made as needed).
inline QString WriteTestPhoto(const QString &path, QSize size, QRgb colour = 0xFF3080C0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path) ? path : QString();
}

// Copies the sample album of the build tree into folder; the copy's
// project file, or empty when the album has not been built.
inline QString CopySampleAlbum(const QString &folder)
{
    const QString source = QStringLiteral(PAGORA_BIN_DIR "/../samples/Holiday");
    if (!QFileInfo::exists(source + QStringLiteral("/Holiday.kst")))
        return QString();
    const QString target = folder + QStringLiteral("/Holiday");
    if (!CopyFolderTree(source, target))
        return QString();
    for (const char *sub : {"Photos", "Pages", "Publish"})
        QDir().mkpath(target + QLatin1Char('/') + QLatin1String(sub));
    return target + QStringLiteral("/Holiday.kst");
}

// The texts status pane 0 shows while it lives, with when each came.
class CStatusLog {
public:
    explicit CStatusLog(CManiDialog &window)
    {
        m_clock.start();
        QObject::connect(&window, &CManiDialog::statusTextChanged, &m_context,
                         [this](const QString &text) { m_entries.append({text, m_clock.elapsed()}); });
    }
    // How long text stood before the next text came (or until now), in
    // milliseconds; -1 when it never showed.
    qint64 ShownFor(const QString &text) const
    {
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].text == text) {
                const qint64 end = i + 1 < m_entries.size() ? m_entries[i + 1].at : m_clock.elapsed();
                return end - m_entries[i].at;
            }
        }
        return -1;
    }

private:
    struct Entry {
        QString text;
        qint64 at;
    };
    QObject m_context;
    QElapsedTimer m_clock;
    QList<Entry> m_entries;
};

// Collects Qt's warnings about objects used from another thread while it
// lives.
class CThreadWarningCatcher {
public:
    CThreadWarningCatcher() { m_previous = qInstallMessageHandler(&Handle); Instance() = this; }
    ~CThreadWarningCatcher()
    {
        qInstallMessageHandler(m_previous);
        Instance() = nullptr;
    }
    QStringList Messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }

private:
    static CThreadWarningCatcher *&Instance()
    {
        static CThreadWarningCatcher *instance = nullptr;
        return instance;
    }
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        CThreadWarningCatcher *self = Instance();
        if (self && (text.contains(QLatin1String("thread")) || text.contains(QLatin1String("Thread")))) {
            QMutexLocker lock(&self->m_mutex);
            self->m_messages.append(text);
        }
        if (self && self->m_previous)
            self->m_previous(type, context, text);
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};

} // namespace mainwin_test
