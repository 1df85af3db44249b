/*
 * Runs the common part of the download popups: layout, texts, keyboard and focus. A change of an
 * observable property leads to refresh(), which rewrites the widgets from the properties and asks
 * the subclass, through its overrides, which button shows. Alert mode changes what refresh() does:
 * the message comes from a separate text and the progress widgets are left hidden. A subclass must
 * add its buttons and then call finishSetup(). Showing and hiding the popup borrow and return the
 * keyboard focus.
 */
#include "components/DownloadProgressPopUp.h"

#include "components/BusyIndicator.h"
#include "components/DownloadCatalogPopUpSkin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QFont pixelFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}
} // namespace

// The parts belong to the given parent but are in no layout; the caller places them.
DownloadProgressPopUp::ProgressParts DownloadProgressPopUp::makeProgressParts(QWidget *parent)
{
    ProgressParts parts{};
    parts.message = new QLabel(parent);
    parts.message->setObjectName(QStringLiteral("messageLabel"));
    parts.message->setAlignment(Qt::AlignCenter);
    parts.message->setWordWrap(true);
    parts.message->setTextFormat(Qt::PlainText);
    parts.message->setStyleSheet(QStringLiteral("color: white;"));

    parts.busy = new BusyIndicator(parent);
    parts.busy->setObjectName(QStringLiteral("busyIndicator"));

    parts.progress = new QProgressBar(parent);
    parts.progress->setObjectName(QStringLiteral("downloadProgress"));
    parts.progress->setRange(0, 100);
    parts.progress->setTextVisible(false);
    parts.progress->setFixedHeight(14);

    parts.counters = new QLabel(parent);
    parts.counters->setObjectName(QStringLiteral("downloadedLabel"));
    parts.counters->setAlignment(Qt::AlignCenter);
    parts.counters->setStyleSheet(QStringLiteral("color: white;"));
    return parts;
}

// Counts the file in progress, not the finished ones: 3 of 10 done reads "File 4 of 10". The cap
// keeps 10 of 10 from reading as 11. Each arg() fills the lowest marker left, so their order must
// follow %1 to %4.
QString DownloadProgressPopUp::countersText(double filesDone, double filesTotal, double mbLeft, double mbTotal)
{
    return tr("File %1 of %2 - %3 of %4 MB left")
        .arg(qMin(filesDone + 1, filesTotal))
        .arg(filesTotal)
        .arg(mbLeft, 0, 'f', 2)
        .arg(mbTotal, 0, 'f', 2);
}

DownloadProgressPopUp::DownloadProgressPopUp(QWidget *parent)
    : PopUpContainer(parent), m_skin(new DownloadCatalogPopUpSkin(this))
{
    m_group = new QWidget(m_skin->contentGroup());
    m_group->setObjectName(QStringLiteral("verticalGroup"));
    m_column = new QVBoxLayout(m_group);
    m_column->setContentsMargins(20, 12, 20, 12);
    m_column->setSpacing(10);

    const ProgressParts parts = makeProgressParts(m_group);
    m_messageLabel = parts.message;
    m_busyIndicator = parts.busy;
    m_downloadProgress = parts.progress;
    m_downloadedLabel = parts.counters;

    // The stretches at both ends keep the column centred. The bottom one must stay the last item,
    // as addButtons() inserts just before it.
    m_column->addStretch(1);
    m_column->addWidget(m_messageLabel);
    m_column->addWidget(m_busyIndicator, 0, Qt::AlignHCenter);
    m_column->addWidget(m_downloadProgress);
    m_column->addWidget(m_downloadedLabel);
    m_column->addStretch(1);

    // Only connected here, not refreshed: shownButton() and refreshButtons() are pure virtual
    // until the subclass's constructor runs.
    for (auto signal :
         {&DownloadProgressPopUp::tittleChanged, &DownloadProgressPopUp::cantidadDescargasPopUpChanged,
          &DownloadProgressPopUp::cantidadDescargadosPopUpChanged, &DownloadProgressPopUp::porcentajeDescargadoChanged,
          &DownloadProgressPopUp::totalArchivosPorDescargarChanged,
          &DownloadProgressPopUp::totalArchivosDescargadosChanged,
          &DownloadProgressPopUp::cantidadDescargasVisibleChanged})
        connect(this, signal, this, &DownloadProgressPopUp::refresh);
}

void DownloadProgressPopUp::addButtons(QWidget *button)
{
    // The column starts with six items, so the first button goes in at index 5, between the
    // counters and the bottom stretch.
    m_column->insertWidget(m_column->count() - 1, button, 0, Qt::AlignHCenter);
}

void DownloadProgressPopUp::addButtons(QLayout *row) { m_column->insertLayout(m_column->count() - 1, row); }

void DownloadProgressPopUp::finishSetup()
{
    resize(434, 247);
    setCurrentState(QStringLiteral("SMALL"));
    refresh();
}

void DownloadProgressPopUp::setMessage(const QString &text) { setTittle(text); }

void DownloadProgressPopUp::beginAlertMode(const QString &text)
{
    // Set before the subclass changes its button flags: those changes call refresh(), which
    // outside alert mode would show the progress bar and counters again.
    m_alert = true;
    m_busyIndicator->hide();
    m_downloadedLabel->hide();
    m_downloadProgress->hide();
    // Kept apart from the title property, so a later setMessage() does not overwrite the alert.
    m_alertText = text;
}

void DownloadProgressPopUp::endAlertMode()
{
    refresh();
    // A hidden popup must not take the focus; showEvent() does it when the time comes.
    if (isVisible())
        focusButton();
}

void DownloadProgressPopUp::refresh()
{
    m_messageLabel->setText(m_alert ? m_alertText : tittle());
    refreshButtons();
    // focus given to the popup lands on its button while there is one
    setFocusProxy(shownButton());
    // Leaves before the progress part, so what beginAlertMode() hid stays hidden when a late
    // progress value arrives.
    if (m_alert)
        return;
    const bool counters = cantidadDescargasVisible();
    m_downloadProgress->setVisible(counters);
    m_downloadedLabel->setVisible(counters);
    // Rounded first, then held to the bar's range: 99.6 shows as 100, and so does 130.
    m_downloadProgress->setValue(qBound(0, qRound(porcentajeDescargado()), 100));
    m_downloadedLabel->setText(countersText(totalArchivosDescargados(), totalArchivosPorDescargar(),
                                            cantidadDescargadosPopUp(), cantidadDescargasPopUp()));
}

bool DownloadProgressPopUp::isSmall() const { return currentState() == QLatin1String("SMALL"); }

void DownloadProgressPopUp::styleButton(QPushButton *button, bool small, int smallWidth, int largeWidth)
{
    button->setFont(pixelFont(small ? 18 : 20));
    button->setFixedSize(small ? smallWidth : largeWidth, small ? 53 : 60);
}

void DownloadProgressPopUp::applyState()
{
    const bool small = isSmall();
    m_messageLabel->setFont(pixelFont(small ? 18 : 22, true));
    m_downloadedLabel->setFont(pixelFont(small ? 18 : 16));
    layoutGroup();
}

// In the small state the group is 312 high whatever the box's height. In a box of 247 its top is
// at -32, and it reaches 33 below the bottom edge; its stretches keep the contents in the middle.
void DownloadProgressPopUp::layoutGroup()
{
    const int h = isSmall() ? 312 : height();
    // the group is centred on the box; what it holds is centred in the group
    m_group->setGeometry(0, (height() - h) / 2, width(), h);
}

void DownloadProgressPopUp::resizeEvent(QResizeEvent *event)
{
    m_skin->setGeometry(rect());
    layoutGroup();
    PopUpContainer::resizeEvent(event);
}

void DownloadProgressPopUp::focusButton()
{
    // With no button showing, the popup itself takes the focus, so that Escape and Enter still
    // arrive here.
    if (QPushButton *b = shownButton())
        b->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void DownloadProgressPopUp::showEvent(QShowEvent *event)
{
    QWidget *current = QApplication::focusWidget();
    // Noted before focusButton() moves the focus. The popup and its children are left out, as they
    // would be no place to return to once it is hidden.
    if (current && current != this && !isAncestorOf(current))
        m_returnFocus = current;
    focusButton();
    PopUpContainer::showEvent(event);
}

void DownloadProgressPopUp::hideEvent(QHideEvent *event)
{
    PopUpContainer::hideEvent(event);
    // The pointer is a QPointer and turns null if the widget was deleted meanwhile. A widget that
    // is hidden or disabled by now is passed over too.
    if (m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
        m_returnFocus->setFocus(Qt::PopupFocusReason);
    m_returnFocus = nullptr;
}

void DownloadProgressPopUp::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key != Qt::Key_Escape && !enter) {
        PopUpContainer::keyPressEvent(event);
        return;
    }
    // Accepted before the tests below, so an Escape or Enter that presses nothing still does not
    // travel on to the parent.
    event->accept();
    // Enter would cancel a run by a key held a moment too long: it presses
    // the button only to dismiss an alert
    QPushButton *button = shownButton();
    // During a run Escape may press the button and Enter may not; in an alert both may. Repeats
    // from a held key are dropped in either case.
    if (event->isAutoRepeat() || !button || (enter && !m_alert))
        return;
    if (!enter && !escapePresses(button))
        return;
    button->click();
}

bool DownloadProgressPopUp::focusNextPrevChild(bool)
{
    // Tab keeps the focus in the popup: the form behind it is not for the keyboard now
    return true;
}
