/*
 * Builds the about page's pictures in code rather than loading them: a stylised map sheet, a text
 * picture listing the scales and functions, and the guide link drawn twice, plain and underlined.
 * The constructor places everything in the frame at fixed pixel positions and wires the hover
 * signals. Passing over the plain link shows the lit copy on top of it, and passing over the about
 * picture hides it again, so a click reaches linkActivated only through the lit copy. arrange()
 * later widens the about picture, and setSettingsNote shows or hides the note about where the
 * settings are kept.
 */
#include "pages/about_page.h"

#include "numbering/scale_table.h"
#include "shell/chrome.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace gridvane {

namespace {

QPixmap decorationPicture() {
    // A stylised map sheet divided into its 1:500,000 quarters and 1:250,000 parts.
    QPixmap pm(150, 280);
    pm.fill(QColor(240, 244, 250));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF sheet(15, 40, 120, 180);
    p.fillRect(sheet, QColor(255, 250, 232));
    p.setPen(QPen(QColor(190, 200, 215), 0.6));
    // Three thin lines each way cut the 120 x 180 sheet into 4 x 4 cells of 30 x 45. The red
    // centre lines drawn next fall on the middle grid lines (15 + 60 = 75 across, 40 + 90 = 130
    // down), so they mark the quarters.
    for (int i = 1; i < 4; ++i) {
        p.drawLine(QPointF(sheet.left() + i * 30, sheet.top()),
                   QPointF(sheet.left() + i * 30, sheet.bottom()));
        p.drawLine(QPointF(sheet.left(), sheet.top() + i * 45),
                   QPointF(sheet.right(), sheet.top() + i * 45));
    }
    p.setPen(QPen(QColor(200, 60, 40), 1.4));
    p.drawLine(sheet.center().x(), sheet.top(), sheet.center().x(), sheet.bottom());
    p.drawLine(sheet.left(), sheet.center().y(), sheet.right(), sheet.center().y());
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.drawRect(sheet);
    // A contour-like curve across the sheet.
    QPainterPath c;
    c.moveTo(sheet.left(), sheet.top() + 130);
    c.cubicTo(sheet.left() + 40, sheet.top() + 80, sheet.left() + 80, sheet.top() + 160,
              sheet.right(), sheet.top() + 60);
    p.setPen(QPen(QColor(150, 100, 40), 1.2));
    p.drawPath(c);
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(60, 60, 60));
    // The label sits in the band from y 228 to 248, just below the sheet's bottom edge at 220.
    p.drawText(QRectF(0, 228, 150, 20), Qt::AlignCenter, QStringLiteral("K49"));
    return pm;
}

// The title, subtitle and seven centred lines are drawn into a 400 x 280 pixmap. The lines start
// at y 92 and are 24 px apart, so the last one spans y 236 to 256 and stays inside the picture.
QPixmap aboutPicture() {
    QPixmap pm(400, 280);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(190, 0, 0));
    p.drawText(QRect(0, 16, 400, 36), Qt::AlignHCenter, QStringLiteral("Gridvane"));
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRect(0, 56, 400, 24), Qt::AlignHCenter,
               QStringLiteral("国家基本比例尺地形图图号计算"));
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    const QString lines[] = {
        QStringLiteral("版本 " GRIDVANE_VERSION),
        QStringLiteral("比例尺：1：100万、1：50万、1：25万、1：10万、"),
        QStringLiteral("1：5万、1：2.5万、1：1万、1：5千"),
        QStringLiteral("· 计算点所在图号　· 范围包含图号"),
        QStringLiteral("· 图幅参数（高斯-克吕格投影）　· 新旧图号换算"),
        QStringLiteral("· 图幅内较大比例尺图号"),
        QStringLiteral("命令行工具：gridvane-cli"),
    };
    int y = 92;
    for (const QString &l : lines) {
        p.drawText(QRect(0, y, 400, 20), Qt::AlignHCenter, l);
        y += 24;
    }
    return pm;
}

QPixmap linkPicture(bool lit) {
    const QString text = QStringLiteral("Gridvane 用户指南（本机网页）");
    QFont f;
    f.setPixelSize(13);
    f.setUnderline(lit);
    QFontMetrics fm(f);
    // The pixmap is the text's advance plus 8 px wide and its height plus 6 px high, which leaves
    // a small margin around the centred text. The transparent fill lets the frame show through
    // around the letters.
    QPixmap pm(fm.horizontalAdvance(text) + 8, fm.height() + 6);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(f);
    p.setPen(lit ? QColor(220, 80, 0) : QColor(0, 60, 160));
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

} // namespace

AboutPage::AboutPage(QWidget *frame)
    : QObject(frame), m_decoration(new Picture(frame)), m_about(new Picture(frame)),
      m_link(new Picture(frame)), m_linkLit(new Picture(frame)),
      m_help(new QPushButton(QStringLiteral("使用说明"), frame)), m_note(new QLabel(frame)) {
    m_decoration->setObjectName(QStringLiteral("Image_Decoration"));
    m_about->setObjectName(QStringLiteral("Image_About"));
    m_link->setObjectName(QStringLiteral("Image_Link"));
    m_linkLit->setObjectName(QStringLiteral("Image_LinkLit"));
    m_help->setObjectName(QStringLiteral("Cmd_帮助"));
    m_note->setObjectName(QStringLiteral("Label_08_Settings"));
    m_decoration->setPixmap(decorationPicture());
    m_about->setPixmap(aboutPicture());
    m_about->setScaledContents(true);
    m_link->setPixmap(linkPicture(false));
    m_linkLit->setPixmap(linkPicture(true));
    // Without mouse tracking Qt delivers move events only while a button is held, so hovered would
    // not fire on plain movement.
    for (Picture *p : {m_decoration, m_about, m_link, m_linkLit})
        p->setMouseTracking(true);
    m_linkLit->setCursor(Qt::PointingHandCursor);
    // The lit link starts hidden and is shown only by hovering over the plain one.
    m_linkLit->hide();
    m_note->hide();

    m_decoration->setGeometry(4, 6, 150, 280);
    m_about->setGeometry(164, 6, 400, 280);
    m_link->move(164, 292);
    // Both links share one position, so the lit copy exactly covers the plain one. It was created
    // later, so as a sibling it stacks above it.
    m_linkLit->move(164, 292);
    m_help->setGeometry(480, 292, 84, 26);
    m_note->setGeometry(4, 290, 150, 30);

    connect(m_link, &Picture::hovered, m_linkLit, &QWidget::show);
    // Nothing is connected to the lit link's own leave or move, so it stays visible until the
    // mouse passes over the about picture.
    connect(m_about, &Picture::hovered, m_linkLit, &QWidget::hide);
    connect(m_linkLit, &Picture::clicked, this, &AboutPage::linkActivated);
    connect(m_help, &QPushButton::clicked, this, &AboutPage::helpRequested);
}

void AboutPage::arrange() {
    // m_about scales its contents, so the 400 px picture stretches to the new width while keeping
    // its height.
    m_about->resize(chrome::tw(5805), m_about->height());
    // Re-aligns the overlay with the plain link's current height, so the lit copy still covers it
    // exactly.
    m_linkLit->move(m_linkLit->x(), m_link->y());
}

void AboutPage::setSettingsNote(const QString &text) {
    // Two lines, broken between the words: a label wraps Chinese text at any character.
    m_note->setText(text.isEmpty() ? QString()
                                   : QStringLiteral("设置文件保存在\n用户配置文件夹"));
    m_note->setToolTip(text);
    m_note->setVisible(!text.isEmpty());
}

} // namespace gridvane
