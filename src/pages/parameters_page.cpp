/*
 * Builds the sheet-parameters page and runs its work. A typed sheet number and ellipsoid go to
 * computeSheetParameters, whose geometry fills the numbered labels of a sliding diagram panel and
 * the text report. selectEllipsoid on list events and settleEllipsoid after settings load keep the
 * ellipsoid list and the two figure boxes in step, and readBoxes copies the boxes into axis and
 * flattening before each computation. A 3 by 3 neighbour panel filled by showNeighbours, and eight
 * direction buttons on the diagram, lead to moveToNeighbour, which types the chosen neighbour's
 * number in and computes again. The window's AskTH flag, left set by a failed computation and
 * cleared by a successful one, decides whether neighbour messages are shown.
 */
#include "pages/parameters_page.h"

#include "geodesy/ellipsoid.h"
#include "geodesy/sheet_geometry.h"
#include "pages/page_kit.h"
#include "shell/chrome.h"
#include "shell/controls/combo.h"
#include "shell/controls/option_button.h"
#include "shell/controls/text_input.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/result_saver.h"
#include "support/legacy_numbers.h"
#include "tasks/neighbours.h"
#include "tasks/sheet_parameters.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QStyle>
#include <QTextOption>
#include <QToolButton>

namespace gridvane {

// The text edit's own handling runs first, then clicked is emitted on each release.
void NeighbourBox::mouseReleaseEvent(QMouseEvent *e) {
    QTextEdit::mouseReleaseEvent(e);
    emit clicked();
}

// Mouse tracking is switched on in buildNeighbourPanel, so hovered fires on plain movement, not
// only while a button is held.
void NeighbourBox::mouseMoveEvent(QMouseEvent *e) {
    QTextEdit::mouseMoveEvent(e);
    emit hovered();
}

namespace {

// The page is 8775 twips wide; the diagram panel slides in to 240 twips and out to 8400.
constexpr int kPanelIn = 16, kPanelOut = 560, kPanelWidth = 569;
// The part of the slid-out diagram that shows: its show button.
constexpr int kStripWidth = 22;

// The fixed sketch of a sheet: a filled rectangle with its lower-left to upper-right diagonal.
class SheetSketch : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The rectangle is inset by one pixel so the 1.5-pixel border is not clipped at the widget's
    // edge.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.fillRect(r, QColor(255, 250, 225));
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.drawRect(r);
        p.setPen(QPen(QColor(0, 90, 160), 1, Qt::DashLine));
        p.drawLine(r.bottomLeft(), r.topRight());
    }
};

// The panel's background: gives the panel the focus and clears the highlight.
class NeighbourPanel : public QWidget {
public:
    using QWidget::QWidget;
    // Called for movement over, and entry into, the panel's own background. Moves over a neighbour
    // box reach the box instead, except over the centre box, which lets mouse events through.
    std::function<void()> onBackground;

protected:
    void mouseMoveEvent(QMouseEvent *) override {
        if (onBackground)
            onBackground();
    }
    void enterEvent(QEnterEvent *) override {
        if (onBackground)
            onBackground();
    }
};

// Changes only the palette's Text role, which the hover highlight and its reset both use.
void setTextColour(QTextEdit *box, const QColor &c) {
    QPalette p = box->palette();
    p.setColor(QPalette::Text, c);
    box->setPalette(p);
}

} // namespace

// The page object is a child of frame 3, so it lives as long as that frame.
ParametersPage::ParametersPage(MainWindow &window) : QObject(window.frame(3)), m_window(window) {
    QWidget *f = window.frame(3);
    kit::label(f, nullptr, QStringLiteral("输入图号："), QRect(10, 10, 76, 26));
    Text_03_In_TH = kit::input(f, "Text_03_In_TH", QRect(82, 8, 170, 28), 2,
                               QStringLiteral("输入标准格式新、旧图号。"));
    // The number box gets a 15-pixel font built from its own font.
    QFont big = Text_03_In_TH->font();
    big.setPixelSize(15);
    Text_03_In_TH->setInputFont(big);

    QGroupBox *eg =
        kit::group(f, "Frame_03_Ellipsoid", QStringLiteral("参考椭球设置"), QRect(8, 42, 268, 106));
    kit::label(eg, nullptr, QStringLiteral("椭球："), QRect(8, 22, 50, 22));
    Combo_03_1 = kit::list(eg, "Combo_03_1", QRect(56, 22, 204, 22),
                           QStringLiteral("椭球参数选择，单击右箭头选择。"));
    kit::label(eg, nullptr, QStringLiteral("长半轴："), QRect(8, 50, 56, 22));
    Text1_3_ChangZhou = kit::input(eg, "Text1_3_ChangZhou", QRect(64, 50, 166, 22), 0);
    kit::label(eg, nullptr, QStringLiteral("扁率："), QRect(8, 78, 56, 22));
    Text1_3_BianLv = kit::input(eg, "Text1_3_BianLv", QRect(64, 78, 166, 22), 0);
    // A tool button beside both figure boxes, 50 pixels tall so it spans their two rows, resets
    // them to the 1954 Beijing entry.
    Cmd_03_Default = new QToolButton(eg);
    Cmd_03_Default->setObjectName(QStringLiteral("Cmd_03_Default"));
    Cmd_03_Default->setGeometry(236, 50, 24, 50);
    Cmd_03_Default->setToolTip(QStringLiteral("1954年北京坐标系"));
    // It has no caption; a reset picture and a name say what it does, for the eye and for a
    // screen reader reaching it by Tab.
    Cmd_03_Default->setIcon(Cmd_03_Default->style()->standardIcon(QStyle::SP_BrowserReload));
    Cmd_03_Default->setAccessibleName(QStringLiteral("恢复为1954年北京坐标系"));

    QGroupBox *og =
        kit::group(f, "Frame_03_Out", QStringLiteral("输出选项"), QRect(8, 152, 268, 48));
    Option_03_1 =
        kit::option(og, "Option_03_1", QStringLiteral("输出新图号"), QRect(10, 20, 110, 20));
    Option_03_2 =
        kit::option(og, "Option_03_2", QStringLiteral("输出旧图号"), QRect(130, 20, 110, 20));
    Option_03_1->setValue(true);
    Cmd_03_计算 =
        kit::button(f, "Cmd_03_计算", QStringLiteral("计算（&B）"), QRect(10, 210, 84, 30));
    Cmd_03_保存 =
        kit::button(f, "Cmd_03_保存", QStringLiteral("保存（&S）"), QRect(100, 210, 84, 30));
    Cmd_03_XLTH =
        kit::button(f, "Cmd_03_XLTH", QStringLiteral("相邻图号"), QRect(190, 210, 84, 30));
    // Save starts disabled; the saver attached below takes it over.
    Cmd_03_保存->setEnabled(false);

    Text_03_View01 = kit::resultView(f, "Text_03_View01", "Label_03_View", QRect(288, 22, 270, 296),
                                     QStringLiteral("图幅的详细参数"));

    // The neighbour panel is built after the diagram, so it is stacked above it until showDiagram
    // raises the diagram.
    buildDiagram(f);
    buildNeighbourPanel(f);

    // This page uses threshold 1. The action set here hides the diagram's show button when the
    // saver takes its below-threshold case.
    ResultSaver *saver = window.attachSaver(kParametersPage, 1, Cmd_03_保存, Text_03_View01);
    saver->setBelowThresholdAction([this] { Cmd_03_View_show->hide(); });

    connect(Cmd_03_计算, &QPushButton::clicked, this, &ParametersPage::compute);
    connect(Combo_03_1, &Combo::changed, this, &ParametersPage::selectEllipsoid);
    // Clicks re-run selectEllipsoid as well as changes, so choosing the same entry again refills
    // and relocks the boxes.
    connect(Combo_03_1, &Combo::clicked, this, &ParametersPage::selectEllipsoid);
    connect(Cmd_03_Default, &QToolButton::clicked, this, &ParametersPage::resetEllipsoid);
    connect(Cmd_03_XLTH, &QPushButton::clicked, this, &ParametersPage::showNeighbours);
    // Typing in any of the three boxes, or clicking an output option, marks the page as changed.
    auto changed = [&window] { window.state().Changes(kParametersPage) = 1; };
    for (TextInput *t : {Text_03_In_TH, Text1_3_ChangZhou, Text1_3_BianLv})
        connect(t, &TextInput::changed, this, changed);
    for (OptionButton *o : {Option_03_1, Option_03_2})
        connect(o, &OptionButton::clicked, this, changed);

    // hideDiagram shows the strip's show button, so that button is hidden again here. The diagram,
    // neighbour panel, direction buttons and marker all end hidden.
    window.hooks().hideParameterPanels.push_back([this] {
        hideDiagram();
        Cmd_03_View_show->hide();
        Picture_03_XLTH->hide();
        for (QToolButton *b : directionButtons)
            b->hide();
        Img_03_View_M->hide();
    });
    window.hooks().disableSaves.push_back([this] { Cmd_03_保存->setEnabled(false); });
    // Entries are added in table order, so a list index equals an EllipsoidTable index, which
    // settleEllipsoid and resetEllipsoid rely on when they call setListIndex.
    window.hooks().fillLists.push_back([this] {
        Combo_03_1->Clear();
        for (int i = 0; i < EllipsoidTable::kCount; ++i)
            Combo_03_1->AddItem(QString::fromUtf8(EllipsoidTable::at(i).name));
    });
    // Runs once the settings are read, to bring the list and the boxes into agreement.
    window.hooks().afterSettings.push_back([this] { settleEllipsoid(); });
    // The MapsParameter section holds the number, the list entry, both figures and both options;
    // settleEllipsoid reads the 参考椭球 key back as a list index.
    window.addPageSettings(PageSettings{
        kParametersPage,
        "MapsParameter",
        {textKey("图号", Text_03_In_TH, false), listKey("参考椭球", Combo_03_1),
         textKey("长半径", Text1_3_ChangZhou, false), textKey("扁率", Text1_3_BianLv, false),
         optionKey("显示新图号", Option_03_1), optionKey("显示旧图号", Option_03_2)}});
}

// The panel is built slid out and masked to its left strip, the same state hideDiagram leaves it
// in.
void ParametersPage::buildDiagram(QWidget *page) {
    Frame_03_TH_View = new QWidget(page);
    Frame_03_TH_View->setObjectName(QStringLiteral("Frame_03_TH_View"));
    Frame_03_TH_View->setAutoFillBackground(true);
    QPalette p = Frame_03_TH_View->palette();
    p.setColor(QPalette::Window, QColor(244, 246, 250));
    Frame_03_TH_View->setPalette(p);
    Frame_03_TH_View->setGeometry(kPanelOut, 0, kPanelWidth, 324);
    Frame_03_TH_View->setMask(QRegion(0, 0, kStripWidth, 324));
    QWidget *v = Frame_03_TH_View;

    Cmd_03_View_show = new QToolButton(v);
    Cmd_03_View_show->setObjectName(QStringLiteral("Cmd_03_View_show"));
    Cmd_03_View_show->setArrowType(Qt::LeftArrow);
    Cmd_03_View_show->setGeometry(0, 140, 22, 44);
    Cmd_03_View_show->setToolTip(QStringLiteral("显示图幅图形"));
    Cmd_03_View_hide = new QToolButton(v);
    Cmd_03_View_hide->setObjectName(QStringLiteral("Cmd_03_View_hide"));
    Cmd_03_View_hide->setArrowType(Qt::RightArrow);
    // The hide button stands at the panel's right edge: 569 − 24 = 545.
    Cmd_03_View_hide->setGeometry(kPanelWidth - 24, 140, 22, 44);
    Cmd_03_View_hide->setToolTip(QStringLiteral("隐藏图幅图形"));
    Cmd_03_View_hide->hide();
    connect(Cmd_03_View_show, &QToolButton::clicked, this, &ParametersPage::showDiagram);
    connect(Cmd_03_View_hide, &QToolButton::clicked, this, &ParametersPage::hideDiagram);

    // The sketch rectangle, at (172, 98) and 226 by 118, is where the labels, the marker and the
    // direction buttons are placed from.
    Picture_03_1 = new SheetSketch(v);
    Picture_03_1->setObjectName(QStringLiteral("Picture_03_1"));
    const QRect sk(172, 98, 226, 118);
    Picture_03_1->setGeometry(sk);
    Img_03_View_M = new QLabel(QStringLiteral("◆"), v);
    Img_03_View_M->setObjectName(QStringLiteral("Img_03_View_M"));
    static_cast<QLabel *>(Img_03_View_M)->setAlignment(Qt::AlignCenter);
    // The 16-pixel marker is centred on the sketch: the centre is (284, 156), so the marker's
    // rectangle starts at (276, 148).
    Img_03_View_M->setGeometry(sk.center().x() - 8, sk.center().y() - 8, 16, 16);

    // Each label is named Text_03V_n and stored at index n of Text_03V; compute fills them by the
    // same numbers.
    auto label = [&](int n, const QRect &r, const QString &tip, int align = Qt::AlignCenter) {
        QLabel *l =
            kit::label(v, QStringLiteral("Text_03V_%1").arg(n).toUtf8().constData(), QString(), r);
        l->setToolTip(tip);
        l->setAlignment(Qt::Alignment(align));
        Text_03V[static_cast<size_t>(n)] = l;
        return l;
    };
    QLabel *number = label(2, QRect(150, 2, 270, 26), QStringLiteral("图号"));
    QFont nf = number->font();
    nf.setPixelSize(18);
    nf.setBold(true);
    number->setFont(nf);
    label(3, QRect(150, 28, 270, 16), QStringLiteral("比例尺"));
    label(4, QRect(230, 80, 110, 16), QStringLiteral("图幅上边长（厘米）"));
    label(6, QRect(230, 218, 110, 16), QStringLiteral("图幅下边长（厘米）"));
    label(7, QRect(100, 126, 68, 16), QStringLiteral("图幅左边长（厘米）"),
          Qt::AlignRight | Qt::AlignVCenter);
    label(8, QRect(402, 126, 68, 16), QStringLiteral("图幅右边长（厘米）"),
          Qt::AlignLeft | Qt::AlignVCenter);
    label(5, QRect(sk.center().x() + 6, sk.center().y() - 22, 60, 16),
          QStringLiteral("图幅对角线长（厘米）"));
    const char *corners[4] = {"左下角", "右下角", "右上角", "左上角"};
    const QPoint places[4] = {QPoint(24, 218), QPoint(420, 218), QPoint(420, 40), QPoint(24, 40)};
    const char *what[4] = {"经度", "纬度", "高斯坐标X", "高斯坐标Y"};
    // Corner labels are numbered 9 + corner × 4 + item, from 9 to 24. Corners run from lower left
    // anticlockwise, and items are longitude, latitude, X and Y, so the upper-right latitude is 9
    // + 2 × 4 + 1 = 18. Items sit 14 pixels apart.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 4; ++i)
            label(9 + c * 4 + i, QRect(places[c].x(), places[c].y() + i * 14, 124, 14),
                  QStringLiteral("图幅") + QString::fromUtf8(corners[c]) +
                      QString::fromUtf8(what[i]),
                  Qt::AlignLeft | Qt::AlignVCenter);
    label(27, QRect(24, 282, 250, 18), QStringLiteral("图幅中央子午线经度"),
          Qt::AlignLeft | Qt::AlignVCenter);
    label(28, QRect(300, 282, 200, 18), QStringLiteral("图幅所在带号"),
          Qt::AlignLeft | Qt::AlignVCenter);
    label(25, QRect(24, 300, 250, 18), QStringLiteral("图幅子午线收敛角"),
          Qt::AlignLeft | Qt::AlignVCenter);
    label(26, QRect(300, 300, 262, 18), QStringLiteral("图幅实地面积"),
          Qt::AlignLeft | Qt::AlignVCenter);

    // The eight direction buttons around the sketch, each tied to a cell of the neighbour panel.
    const int left = sk.left() - 22, right = sk.right() + 4, mid = sk.center().x() - 9;
    // left = 172 − 22 = 150, and right = 397 + 4 = 401, since QRect's right edge is left + width −
    // 1. mid = 284 − 9 = 275 centres an 18-pixel button. Cell numbers follow the neighbour panel's
    // 7 8 9 / 4 5 6 / 1 2 3 layout, and the centre 5 has no button.
    const struct {
        const char *name, *tip;
        int cell;
        QPoint at;
        Qt::ArrowType arrow;
    } dirs[8] = {
        {"Cmd_03_View_LU", "左上角相邻图幅元素", 7, QPoint(left, sk.top() - 22), Qt::UpArrow},
        {"Cmd_03_View_U", "上面相邻图幅元素", 8, QPoint(mid, sk.top() - 40), Qt::UpArrow},
        {"Cmd_03_View_RU", "右上角相邻图幅元素", 9, QPoint(right, sk.top() - 22), Qt::UpArrow},
        {"Cmd_03_View_LM", "左面相邻图幅元素", 4, QPoint(left, sk.center().y() + 4), Qt::LeftArrow},
        {"Cmd_03_View_RM", "右面相邻图幅元素", 6, QPoint(right, sk.center().y() + 4),
         Qt::RightArrow},
        {"Cmd_03_View_LD", "左下角相邻图幅元素", 1, QPoint(left, sk.bottom() + 4), Qt::DownArrow},
        {"Cmd_03_View_D", "下面相邻图幅元素", 2, QPoint(mid, sk.bottom() + 22), Qt::DownArrow},
        {"Cmd_03_View_RD", "右下角相邻图幅元素", 3, QPoint(right, sk.bottom() + 4), Qt::DownArrow},
    };
    for (size_t i = 0; i < 8; ++i) {
        auto *b = new QToolButton(v);
        b->setObjectName(QString::fromUtf8(dirs[i].name));
        b->setToolTip(QString::fromUtf8(dirs[i].tip));
        b->setArrowType(dirs[i].arrow);
        b->setGeometry(QRect(dirs[i].at, QSize(18, 18)));
        const int cell = dirs[i].cell;
        // A direction button does what a click on the matching neighbour box does.
        connect(b, &QToolButton::clicked, this, [this, cell] { moveToNeighbour(cell); });
        directionButtons[i] = b;
    }
}

void ParametersPage::buildNeighbourPanel(QWidget *page) {
    auto *panel = new NeighbourPanel(page);
    Picture_03_XLTH = panel;
    panel->setObjectName(QStringLiteral("Picture_03_XLTH"));
    panel->setAutoFillBackground(true);
    // Mouse tracking lets onBackground run on plain movement over the panel.
    panel->setMouseTracking(true);
    // Over the left column alone: the inputs and the three buttons under it are covered whole
    // (they end at y = 240), the report beside it (from x = 288) stays in sight.
    panel->setGeometry(4, 4, 280, 242);
    // ClickFocus keeps the panel out of the Tab order but still lets it take the focus.
    panel->setFocusPolicy(Qt::ClickFocus);
    // Boxes 7 8 9 / 4 5 6 / 1 2 3 from the top.
    const int order[9] = {7, 8, 9, 4, 5, 6, 1, 2, 3};
    for (int i = 0; i < 9; ++i) {
        const int n = order[i];
        auto *box = new NeighbourBox(panel);
        box->setObjectName(QStringLiteral("Text_03_SLTH_0%1").arg(n));
        box->setReadOnly(true);
        box->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Column i % 3 and row i / 3 give steps of 91 and 62 pixels; box 5 (i = 4) lands at (95,
        // 68).
        box->setGeometry(4 + (i % 3) * 91, 6 + (i / 3) * 62, 89, 58);
        QFont bf = box->font();
        bf.setPixelSize(11);
        box->setFont(bf);
        box->setMouseTracking(true);
        // Tracking is set on the viewport too, because the viewport is what receives the box's
        // mouse moves.
        box->viewport()->setMouseTracking(true);
        // The centre box is the current sheet. It is coloured apart and transparent to the mouse,
        // so it cannot be clicked, and movement over it reaches the panel.
        if (n == 5) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, QColor(190, 220, 255));
            p.setColor(QPalette::Text, QColor(128, 0, 0));
            box->setPalette(p);
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else {
            // The other boxes turn their text blue under the mouse and move to their sheet on a
            // click; onBackground turns the text back.
            box->viewport()->setCursor(Qt::PointingHandCursor);
            connect(box, &NeighbourBox::clicked, this, [this, n] { moveToNeighbour(n); });
            connect(box, &NeighbourBox::hovered, this,
                    [box] { setTextColour(box, QColor(0, 0, 255)); });
        }
        Text_03_SLTH[static_cast<size_t>(n)] = box;
    }
    // Reaching the background clears every highlight except the centre's and gives the panel the
    // focus.
    panel->onBackground = [this, panel] {
        panel->setFocus();
        for (int n = 1; n <= 9; ++n)
            if (n != 5)
                setTextColour(Text_03_SLTH[static_cast<size_t>(n)], Qt::black);
    };
    // Close sits inside the panel, over the lower right of the covered column.
    Cmd_03_SLTH_关闭 = kit::button(panel, "Cmd_03_SLTH_关闭", QStringLiteral("关闭（&C）"),
                                   QRect(190, 204, 84, 30));
    connect(Cmd_03_SLTH_关闭, &QPushButton::clicked, this, &ParametersPage::closeNeighbours);
    panel->hide();
}

// Each figure is replaced only when its text parses; an empty or unreadable box keeps the previous
// axis or flattening.
void ParametersPage::readBoxes() {
    if (auto a = EllipsoidTable::readValue(Text1_3_ChangZhou->text().toStdString()))
        axis = *a;
    if (auto f = EllipsoidTable::readValue(Text1_3_BianLv->text().toStdString()))
        flattening = *f;
}

void ParametersPage::selectEllipsoid() {
    // The change flag is set even when the entry stays the same, as clicks land here too.
    m_window.state().Changes(kParametersPage) = 1;
    const std::string name = Combo_03_1->text().toStdString();
    auto pos = EllipsoidTable::find(name);
    // A named entry writes the table's figures into the boxes.
    if (pos && *pos != EllipsoidTable::kUserDefined) {
        const EllipsoidEntry &e = EllipsoidTable::at(*pos);
        Text1_3_ChangZhou->setText(QString::fromStdString(EllipsoidTable::axisText(e.a)));
        Text1_3_BianLv->setText(
            QString::fromStdString(EllipsoidTable::flatteningText(e.flattening())));
    }
    // The user-defined entry unlocks and empties the boxes for typing. A named entry, or a name
    // the table does not know, locks them and reads whatever they hold.
    if (pos && *pos == EllipsoidTable::kUserDefined) {
        Text1_3_ChangZhou->setLocked(false);
        Text1_3_BianLv->setLocked(false);
        Text1_3_ChangZhou->setText(QString());
        Text1_3_BianLv->setText(QString());
    } else {
        Text1_3_ChangZhou->setLocked(true);
        Text1_3_BianLv->setLocked(true);
        readBoxes();
    }
}

void ParametersPage::settleEllipsoid() {
    // The list's entry and the two boxes must name the same ellipsoid, for the computation
    // reads the boxes and the report names the entry. A named entry keeps the table's figures
    // (a settings file may hold others beside it, as the default file's 6378140 beside the
    // 1983 IUGG entry does); only the user-defined entry takes the figures from the file.
    // Filling the list leaves it on the user-defined entry with empty boxes, which on a first
    // start (nothing loaded) would compute with the entry before it: the default file's entry
    // is chosen instead, as every later start loads it.
    auto pos = EllipsoidTable::find(Combo_03_1->text().toStdString());
    // Both boxes empty marks a fill with nothing loaded into them.
    const bool blank = Text1_3_ChangZhou->text().isEmpty() && Text1_3_BianLv->text().isEmpty();
    if (pos && *pos == EllipsoidTable::kUserDefined && blank) {
        const std::string stored =
            m_window.settings().GetIniString("MapsParameter", "参考椭球", "");
        // The stored key must parse as a 32-bit integer naming a named entry, from 0 up to
        // kUserDefined − 1; otherwise the user-defined entry stays, with blank boxes.
        auto k = legacy::toInt32(stored);
        if (k && *k >= 0 && *k < EllipsoidTable::kUserDefined) {
            Combo_03_1->setListIndex(*k);
            return; // the selection fills and locks the boxes from the table
        }
    }
    if (pos && *pos != EllipsoidTable::kUserDefined) {
        const EllipsoidEntry &e = EllipsoidTable::at(*pos);
        Text1_3_ChangZhou->setText(QString::fromStdString(EllipsoidTable::axisText(e.a)));
        Text1_3_BianLv->setText(
            QString::fromStdString(EllipsoidTable::flatteningText(e.flattening())));
    }
    // Every path except the early return ends here, so axis and flattening follow the boxes.
    readBoxes();
}

void ParametersPage::resetEllipsoid() {
    // The list index is set first, then the figures are written and locked here directly. axis and
    // flattening pick them up at the next readBoxes.
    Combo_03_1->setListIndex(EllipsoidTable::kBeijing1954);
    Text1_3_ChangZhou->setText(QStringLiteral("6378245"));
    Text1_3_BianLv->setText(QString::fromStdString(EllipsoidTable::flatteningText(1 / 298.3)));
    Text1_3_ChangZhou->setLocked(true);
    Text1_3_BianLv->setLocked(true);
}

void ParametersPage::compute() {
    WindowState &s = m_window.state();
    // AskTH stays true if the computation fails and is cleared only on success, which decides
    // whether showNeighbours later shows its messages.
    s.AskTH = true;
    SheetGeometry g;
    const std::string typed = Text_03_In_TH->text().trimmed().toStdString();
    readBoxes();
    // A returned message means failure: it is shown and nothing on the page changes. Otherwise g
    // holds the sheet's geometry.
    if (auto msg = computeSheetParameters(typed, Option_03_1->value(),
                                          Combo_03_1->text().toStdString(), axis, flattening, g)) {
        m_window.dialogs().message(*msg);
        return;
    }
    s.AskTH = false;

    DiagramLabels d = diagramLabels(g);
    // Labels are addressed by the numbers given to them in buildDiagram.
    auto set = [this](int n, const std::string &text) {
        Text_03V[static_cast<size_t>(n)]->setText(QString::fromStdString(text));
    };
    set(2, d.number);
    Cmd_03_View_show->hide(); // a change of the number label hides the show button
    set(3, d.scale);
    set(4, d.top);
    set(6, d.bottom);
    set(7, d.left);
    set(8, d.right);
    set(5, d.diagonal);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 4; ++i)
            set(9 + c * 4 + i, d.corner[static_cast<size_t>(c)][static_cast<size_t>(i)]);
    set(25, d.gamma);
    set(26, d.area);
    // Only the area label also gets a tooltip from the result.
    Text_03V[26]->setToolTip(QString::fromStdString(d.areaTooltip));
    set(27, d.centralMeridian);
    set(28, d.zone);
    const QString shown = QString::fromStdString(g.shown);
    Text_03_View01->setToolTip(QStringLiteral("图幅 ") + shown + QStringLiteral(" 的详细参数。"));
    Picture_03_1->setToolTip(QStringLiteral("图幅 ") + shown + QStringLiteral(" 的图形参数。"));
    // CRLF line ends in the report become LF for the editor.
    Text_03_View01->setPlainText(QString::fromStdString(parameterReport(g))
                                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A successful computation marks the page as changed.
    s.Changes(kParametersPage) = 1;
    for (QToolButton *b : directionButtons)
        b->show();
    Img_03_View_M->show();
    // The report was just filled, so showDiagram's empty check passes unless the report text is
    // blank.
    showDiagram();
}

void ParametersPage::showDiagram() {
    // With no report there is nothing to draw, and the panel stays slid out.
    if (Text_03_View01->toPlainText().trimmed().isEmpty())
        return;
    // The panel is slid in, unmasked and raised above the inputs and the neighbour panel.
    Frame_03_TH_View->move(kPanelIn, 0);
    Frame_03_TH_View->clearMask();
    Frame_03_TH_View->raise();
    Cmd_03_View_hide->show();
    Cmd_03_View_show->hide();
    for (QToolButton *b : directionButtons)
        b->show();
    Img_03_View_M->show();
}

void ParametersPage::hideDiagram() {
    Frame_03_TH_View->move(kPanelOut, 0);
    // Slid out, only the strip with its show button is seen: nothing of the diagram's labels.
    Frame_03_TH_View->setMask(QRegion(0, 0, kStripWidth, Frame_03_TH_View->height()));
    Cmd_03_View_hide->hide();
    Cmd_03_View_show->show();
    for (QToolButton *b : directionButtons)
        b->hide();
    Img_03_View_M->hide();
}

void ParametersPage::showNeighbours() {
    Neighbours nb;
    const std::string typed = Text_03_In_TH->text().trimmed().toStdString();
    Dialogs &d = m_window.dialogs();
    // Reads the number box directly; neighbourCells fills nb's nine cells and any messages.
    if (auto msg = neighbourCells(typed, Option_03_1->value(), nb)) {
        // Messages, the error as well as nb's own, are shown only while AskTH is set.
        if (m_window.state().AskTH)
            d.message(*msg);
        return;
    }
    if (m_window.state().AskTH)
        for (const Message &m : nb.messages)
            d.message(m);
    for (int n = 1; n <= 9; ++n)
        Text_03_SLTH[static_cast<size_t>(n)]->setPlainText(
            QStringLiteral("\n") + QString::fromStdString(nb.cells[static_cast<size_t>(n - 1)]));
    // The panel is moved back to its place and raised over the diagram and the inputs.
    Picture_03_XLTH->move(4, 4);
    Picture_03_XLTH->show();
    Picture_03_XLTH->raise();
}

void ParametersPage::moveToNeighbour(int cell) {
    // The panel is hidden first; only the showNeighbours calls below bring it back.
    Picture_03_XLTH->hide();
    NeighbourBox *box = Text_03_SLTH[static_cast<size_t>(cell)];
    // An empty box means the panel was never filled for this number, as when a direction button is
    // used first, so showNeighbours fills it now.
    if (box->toPlainText().trimmed().isEmpty())
        showNeighbours();
    QString text = box->toPlainText();
    // Spaces and line breaks, including the leading newline that showNeighbours adds, are removed
    // to leave the bare number.
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    Text_03_In_TH->setText(text);
    // The panel is refilled around the new sheet and then hidden again before computing, so it is
    // ready for the next move without covering the page.
    showNeighbours();
    Picture_03_XLTH->hide();
    compute();
}

void ParametersPage::closeNeighbours() {
    // Only hides the panel; its cells keep their numbers for moveToNeighbour.
    Picture_03_XLTH->hide();
}

} // namespace gridvane
