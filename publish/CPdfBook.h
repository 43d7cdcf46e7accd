#pragma once

// The PDF output: one file with every page of the album in page order, each
// at its printed size (the page's pixels at the run's resolution: 3508 x
// 2480 at 300 pixels per inch is A4 landscape). A page is drawn by the one
// page-drawing function of the page images (CPageRenderer::DrawPage), so it
// looks as the PLAIN image of the page does; on a PDF the photos go in as
// JPEG images with the pixels the page shows them at (never more than the
// photo has), and text notes as real text in their font, embedded.
//
// With bleed, every page is larger by the bleed on each side: the
// background, a frame and the photos that reach the page's edge run on
// into it, and crop marks outside it show where the page is cut.
//
// The file is written under a fresh name in its folder (CNewFile) and
// renamed over the target by Finish() once whole; a run that fails or is
// cancelled leaves no PDF of its own and no temporary file.
//
// Thread rule: Open, Finish and Abandon on the thread that runs the publish,
// before and after the workers; AddPage on the publish workers, any number
// at once. Each decodes its page's photos at once; the book's own drawing
// thread, which lives from Open to Finish, then draws the pages in order
// (the PDF is one stream, and the fonts it embeds belong to the thread that
// drew the text until the file is complete).

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <QFile>
#include <QSize>
#include <QSizeF>
#include <QString>

class CNewFile;
class CPageItem;
class QPainter;
class QPdfWriter;

class CPdfBook {
public:
    struct Options {
        int dpi = 300;        // page pixels per inch
        double bleedMm = 0;   // on every side; 0 for none and no crop marks
        QString title;        // the document's title
    };

    CPdfBook(const QString &path, const Options &options);
    // Abandons a book that was not finished.
    ~CPdfBook();
    CPdfBook(const CPdfBook &) = delete;
    CPdfBook &operator=(const CPdfBook &) = delete;

    // Makes the temporary file in the target's folder (which must exist).
    // False with ErrorString() set otherwise.
    bool Open();
    // Decodes the photos of page and has it drawn as page index (0-based)
    // of the book once pages 0 to index - 1 are; returns when it is. Every
    // index from 0 up must be added exactly once, in any order; a null page
    // takes its turn and counts as failed. False when the page could not be
    // drawn.
    bool AddPage(int index, CPageItem *page);
    // Completes the file and renames it over the target. False with
    // ErrorString() set (the temporary file removed) when it is not whole.
    bool Finish();
    // Removes the temporary file; the target is left as it was.
    void Abandon();

    const QString &Path() const { return m_path; }
    const QString &ErrorString() const { return m_error; }
    int PagesAdded() const { return m_pagesDrawn; }

    // Millimetres in page pixels at dpi.
    static double PixelsOfMm(double mm, int dpi);
    // Room around the cut page for the bleed and the crop marks beyond it,
    // in millimetres on every side: none without bleed.
    static double MarginMm(double bleedMm);
    // The printed sheet of a page of pagePixels, in inches, margin included.
    static QSizeF SheetInches(const QSize &pagePixels, int dpi, double bleedMm);

private:
    // A page waiting for its turn: its sheet's size in page pixels and its
    // drawing in page pixels (empty for a page that is not there).
    struct Pending {
        QSize pageSize;
        std::function<void(QPainter &)> draw;
    };
    bool Fail(const QString &error);
    // The drawing thread: pages in order until the book closes, then the
    // end of the file.
    void DrawPages();
    bool DrawOne(const Pending &page);
    // Stops the drawing thread once every page added is drawn.
    void Close();

    QString m_path;
    Options m_options;
    QString m_error;
    std::unique_ptr<CNewFile> m_file;
    QFile m_output;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::atomic<bool> m_failed{false};
    bool m_ended = false; // the writer completed the file

    std::thread m_drawing;
    std::mutex m_turnMutex;
    std::condition_variable m_turn;
    std::map<int, Pending> m_pending; // added, waiting for their turn
    std::set<int> m_drawn;
    bool m_closing = false;
    int m_next = 0; // the page whose turn it is
    std::atomic<int> m_pagesDrawn{0};
};
