#include "ui/main/CRecoveryKeeper.h"

#include "app/CKestrineProject.h"
#include "app/CRecoveryCopy.h"

CRecoveryKeeper::CRecoveryKeeper(CKestrineProject &project, const IPhotoList &photos,
                                 IPageList &pages, std::function<bool()> mayWrite, QObject *parent)
    : QObject(parent), m_project(project), m_photos(photos), m_pages(pages),
      m_mayWrite(std::move(mayWrite))
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CRecoveryKeeper::Poll);
    m_timer.start();
}

void CRecoveryKeeper::SetTiming(int pollMs, int quietMs, int latestMs)
{
    m_timer.setInterval(pollMs);
    m_quietMs = quietMs;
    m_latestMs = latestMs;
}

void CRecoveryKeeper::Stop()
{
    m_timer.stop();
}

QString CRecoveryKeeper::CopyPath() const
{
    return m_project.IsOpen() ? CRecoveryCopy(m_project.ProjectFile()).Path() : QString();
}

void CRecoveryKeeper::Poll()
{
    if ((m_mayWrite && !m_mayWrite()) || !m_project.IsOpen())
        return;
    const quint64 revision = m_project.Revision();
    if (!m_project.IsModified()) {
        // Nothing unsaved: a copy of this project is no longer wanted. A
        // copy of another project (one whose save failed before this one
        // was opened) stays for the next open of that project.
        if (m_writtenFor == m_project.ProjectFile())
            CRecoveryCopy(m_writtenFor).Remove();
        m_writtenFor.clear();
        m_pending = false;
        m_seenRevision = m_writtenRevision = revision;
        return;
    }
    if (revision != m_seenRevision) {
        m_seenRevision = revision;
        m_sinceLastChange.start();
        if (!m_pending) {
            m_pending = true;
            m_sinceFirstChange.start();
        }
    }
    if (m_pending
        && (m_sinceLastChange.elapsed() >= m_quietMs || m_sinceFirstChange.elapsed() >= m_latestMs))
        WriteNow();
}

bool CRecoveryKeeper::WriteNow()
{
    if (!m_project.IsOpen() || !m_project.IsModified())
        return true;
    const quint64 revision = m_project.Revision();
    if (revision == m_writtenRevision && m_writtenFor == m_project.ProjectFile()) {
        m_pending = false;
        return true;
    }
    CRecoveryCopy copy(m_project.ProjectFile());
    if (!copy.Write(m_project.ToXml(&m_photos, &m_pages, CKestrineProject::XmlFor::Recovery))) {
        // Tried again a little later, with whatever changed meanwhile.
        qWarning("recovery copy not written: %s", qUtf8Printable(copy.ErrorString()));
        m_sinceFirstChange.start();
        m_sinceLastChange.start();
        return false;
    }
    m_seenRevision = m_writtenRevision = revision;
    m_writtenFor = m_project.ProjectFile();
    m_pending = false;
    emit copyWritten(m_writtenFor);
    return true;
}

void CRecoveryKeeper::Discard()
{
    // Only the open project's copy: one left by another project whose save
    // failed is that project's to offer.
    if (m_project.IsOpen())
        CRecoveryCopy(m_project.ProjectFile()).Remove();
    m_writtenFor.clear();
    m_pending = false;
    m_seenRevision = m_writtenRevision = m_project.Revision();
}
