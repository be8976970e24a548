// Paints the help window's pictures, one set per language: a browser showing the company's
// cloud print portal, from signing in to the account page that shows the print user ID.
// Usage: velquin_help_pictures <output folder>   (writes HelpPage<n>_<language>.png)
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>

namespace {

// The frame in browser() is derived from these: 560 x 360 gives a 532 x 336 window and a content
// area of 530 x 300 starting at (15, 47). Offsets inside the pages are fixed pixels laid out for
// that area, so a new size means checking them too.
constexpr int kWidth = 560;
constexpr int kHeight = 360;

// Both sets below fill this by position, and neighbouring members are QStrings, so the compiler
// does not notice a swapped pair. A new member has to go to the same place here and in both sets.
// `language` ends up in the file names.
struct Texts {
    QString language;
    QString fontFamily;
    QString portal;
    QString account;
    QString accountValue;
    QString password;
    QString signIn;
    QString userName;
    QString myAccount;
    QString printJobs;
    QString signOut;
    QString recentJobs;
    QString jobRows[3];
    QString name;
    QString department;
    QString departmentValue;
    QString email;
    QString printUserID;
    QString setupField;
};

const Texts kEnglish{
    "en",
    "DejaVu Sans",
    "Cloud Print Portal",
    "Company account",
    "jing.chen@company.example",
    "Password",
    "Sign In",
    "Jing Chen",
    "My Account",
    "Print Jobs",
    "Sign Out",
    "Recent print jobs",
    {"Quarterly report.pdf", "Travel expenses.pdf", "Meeting notes.pdf"},
    "Name",
    "Department",
    "Finance",
    "Email",
    "Print user ID",
    "Print user ID:",
};

const Texts kChinese{
    "zh_CN",
    "WenQuanYi Micro Hei",
    "云打印门户",
    "公司账号",
    "jing.chen@company.example",
    "密码",
    "登录",
    "陈静",
    "我的账户",
    "打印任务",
    "退出登录",
    "最近的打印任务",
    {"季度报告.pdf", "差旅报销单.pdf", "会议纪要.pdf"},
    "姓名",
    "部门",
    "财务部",
    "邮箱",
    "打印用户 ID",
    "打印用户 ID：",
};

const QColor kBlue(0x1f, 0x6f, 0xd1);
const QColor kNavy(0x1d, 0x2b, 0x4a);
const QColor kMark(0xe0, 0x3a, 0x2f);
const QColor kText(0x2b, 0x2f, 0x36);
const QColor kMuted(0x7a, 0x80, 0x8a);
const QColor kLine(0xd9, 0xdd, 0xe3);

// Pixel sizes, not points, keep the letters in step with boxes laid out in pixels, whatever the
// screen's resolution. If the family is not installed, Qt picks another, and the text widths
// change with it.
QFont font(const Texts& t, int pixelSize, bool bold = false) {
    QFont f(t.fontFamily);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Leaves its font and pen set on the painter, so shapes drawn afterwards have to set their own
// pen. Without Qt::TextDontClip, a string too long for `box` is cut at its edge.
void text(QPainter& p, const QRect& box, const QString& s, const QFont& f, const QColor& c,
          int flags = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(box, flags, s);
}

// The browser frame around every page; returns the content area.
QRect browser(QPainter& p, const Texts& t) {
    p.fillRect(0, 0, kWidth, kHeight, QColor(0xee, 0xf1, 0xf5));
    const QRect window(14, 12, kWidth - 28, kHeight - 24);
    QPainterPath outline;
    outline.addRoundedRect(window, 8, 8);
    p.fillPath(outline, Qt::white);
    p.setPen(QPen(QColor(0xc4, 0xc9, 0xd1), 1));
    p.drawPath(outline);
    // The bar is a plain rectangle, so it is clipped to the outline to keep the round top corners.
    // restore() lifts the clip, which would otherwise apply to all later drawing.
    p.save();
    p.setClipPath(outline);
    p.fillRect(window.x(), window.y(), window.width(), 34, QColor(0xe4, 0xe7, 0xeb));
    p.restore();
    const QColor dots[] = {QColor(0xff, 0x5f, 0x57), QColor(0xfe, 0xbc, 0x2e),
                           QColor(0x28, 0xc8, 0x40)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(dots[i]);
        p.drawEllipse(QPoint(window.x() + 16 + i * 16, window.y() + 17), 5, 5);
    }
    const QRect address(window.x() + 72, window.y() + 7, window.width() - 96, 20);
    p.setBrush(Qt::white);
    p.setPen(QPen(kLine, 1));
    p.drawRoundedRect(address, 10, 10);
    text(p, address.adjusted(12, 0, 0, 0), "https://print.company.example/portal", font(t, 11),
         kMuted);
    // Leaves out the 1 pixel outline at the sides and below, and the 34 pixel bar plus one above.
    return QRect(window.x() + 1, window.y() + 35, window.width() - 2, window.height() - 36);
}

// A red ring that points out where to click.
void mark(QPainter& p, const QRect& box) {
    // With a brush left from the shape before, the ring would be filled and hide what it marks. It
    // runs 5 pixels outside `box`, so that room has to be free.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kMark, 3));
    p.drawRoundedRect(box.adjusted(-5, -5, 5, 5), 8, 8);
}

// The mouse pointer, tip at `tip`.
void pointer(QPainter& p, QPoint tip) {
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPoint(0, 22));
    arrow.lineTo(tip + QPoint(6, 17));
    arrow.lineTo(tip + QPoint(10, 26));
    arrow.lineTo(tip + QPoint(14, 24));
    arrow.lineTo(tip + QPoint(10, 15));
    arrow.lineTo(tip + QPoint(17, 15));
    arrow.closeSubpath();
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawPath(arrow);
}

void stepBadge(QPainter& p, const Texts& t, int step, QPoint centre) {
    p.setPen(Qt::NoPen);
    p.setBrush(kMark);
    p.drawEllipse(centre, 14, 14);
    text(p, QRect(centre.x() - 14, centre.y() - 14, 28, 28), QString::number(step),
         font(t, 16, true), Qt::white, Qt::AlignCenter);
}

void portalBar(QPainter& p, const Texts& t, const QRect& content) {
    // The 20 pixel square has 10 above and below it in the 40 pixel bar; page2() centres its 28
    // pixel user button the same way, 6 from the top.
    p.fillRect(content.x(), content.y(), content.width(), 40, kNavy);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(content.x() + 14, content.y() + 10, 20, 20, 4, 4);
    text(p, QRect(content.x() + 42, content.y(), 220, 40), t.portal, font(t, 14, true), Qt::white);
}

// `box` is just the input; the caption takes the 22 pixels above it, which the caller must leave
// free. In page1() the account box ends 140 down the card and the password box starts at 168, so
// its caption begins at 146.
void field(QPainter& p, const Texts& t, const QRect& box, const QString& caption,
           const QString& value) {
    text(p, QRect(box.x(), box.y() - 22, box.width(), 20), caption, font(t, 12), kText);
    p.setBrush(Qt::white);
    p.setPen(QPen(kLine, 1));
    p.drawRoundedRect(box, 4, 4);
    text(p, box.adjusted(10, 0, -10, 0), value, font(t, 12), kText);
}

QImage page1(const Texts& t) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A new QImage has undefined pixels, and browser() paints the whole picture, so it has to come
    // first.
    const QRect content = browser(p, t);
    p.fillRect(content, QColor(0xf6, 0xf8, 0xfb));
    const QRect card(content.center().x() - 150, content.y() + 22, 300, 256);
    p.setBrush(Qt::white);
    p.setPen(QPen(kLine, 1));
    p.drawRoundedRect(card, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(card.center().x() - 14, card.y() + 18, 28, 28, 6, 6);
    text(p, QRect(card.x(), card.y() + 50, card.width(), 30), t.portal, font(t, 17, true), kText,
         Qt::AlignCenter);
    field(p, t, QRect(card.x() + 24, card.y() + 110, card.width() - 48, 30), t.account,
          t.accountValue);
    field(p, t, QRect(card.x() + 24, card.y() + 168, card.width() - 48, 30), t.password,
          QString(10, QChar(0x2022)));
    const QRect button(card.x() + 24, card.y() + 212, card.width() - 48, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(button, 5, 5);
    text(p, button, t.signIn, font(t, 14, true), Qt::white, Qt::AlignCenter);
    mark(p, button);
    pointer(p, button.center() + QPoint(40, 6));
    stepBadge(p, t, 1, QPoint(content.x() + 34, content.y() + 30));
    return image;
}

void jobList(QPainter& p, const Texts& t, const QRect& content) {
    // Starts 58 pixels in to leave room for the step badge, which page2() centres at the same
    // height and which ends 48 pixels in.
    text(p, QRect(content.x() + 58, content.y() + 53, 300, 24), t.recentJobs, font(t, 14, true),
         kText);
    for (int i = 0; i < 3; ++i) {
        // Rows of 38 pixels every 46 leave gaps of 8; the last ends at 92 + 92 + 38 = 222.
        const QRect row(content.x() + 24, content.y() + 92 + i * 46, content.width() - 48, 38);
        p.setBrush(QColor(0xf6, 0xf8, 0xfb));
        p.setPen(QPen(kLine, 1));
        p.drawRoundedRect(row, 5, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd6, 0x45, 0x3d));
        p.drawRoundedRect(row.x() + 10, row.y() + 9, 16, 20, 2, 2);
        text(p, row.adjusted(38, 0, 0, 0), t.jobRows[i], font(t, 12), kText);
    }
}

QImage page2(const Texts& t) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect content = browser(p, t);
    portalBar(p, t, content);
    // The list is painted before the menu, which then covers the right end of the first two rows.
    jobList(p, t, content);
    // The user menu, opened from the name at the top right.
    const QRect user(content.right() - 132, content.y() + 6, 120, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x4a, 0x6b));
    p.drawRoundedRect(user, 14, 14);
    p.setBrush(QColor(0xf2, 0xa6, 0x3b));
    p.drawEllipse(QPoint(user.x() + 15, user.center().y() + 1), 10, 10);
    text(p, user.adjusted(32, 0, -8, 0), t.userName + QString::fromUtf8("  \u25BE"),
         font(t, 12, true), Qt::white);
    // Shares its right edge with the user button: 172 - 160 and 132 - 120 both leave 12.
    const QRect menu(content.right() - 172, content.y() + 44, 160, 118);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0xb8, 0xbe, 0xc8), 1));
    p.drawRoundedRect(menu, 6, 6);
    const QString items[] = {t.myAccount, t.printJobs, t.signOut};
    for (int i = 0; i < 3; ++i) {
        const QRect item(menu.x() + 6, menu.y() + 6 + i * 36, menu.width() - 12, 32);
        if (i == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xe6, 0xef, 0xfb));
            p.drawRoundedRect(item, 4, 4);
        }
        text(p, item.adjusted(12, 0, 0, 0), items[i], font(t, 13, i == 0), i == 0 ? kBlue : kText);
    }
    // The same rectangle as item 0 in the loop above; change the two together, or the ring misses
    // the entry.
    const QRect myAccount(menu.x() + 6, menu.y() + 6, menu.width() - 12, 32);
    mark(p, myAccount);
    mark(p, user);
    pointer(p, myAccount.center() + QPoint(30, 4));
    stepBadge(p, t, 2, QPoint(content.x() + 34, content.y() + 65));
    return image;
}

QImage page3(const Texts& t) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect content = browser(p, t);
    portalBar(p, t, content);
    text(p, QRect(content.x() + 56, content.y() + 50, 300, 30), t.myAccount, font(t, 16, true),
         kText);
    const QRect card(content.x() + 24, content.y() + 86, 300, 176);
    p.setBrush(Qt::white);
    p.setPen(QPen(kLine, 1));
    p.drawRoundedRect(card, 8, 8);
    const QString captions[] = {t.name, t.department, t.email};
    const QString values[] = {t.userName, t.departmentValue, t.accountValue};
    for (int i = 0; i < 3; ++i) {
        // Offsets 12, 44 and 76 in the card; the last row ends at 102, 8 above the dividing line
        // at 110.
        const int y = card.y() + 12 + i * 32;
        text(p, QRect(card.x() + 16, y, 90, 26), captions[i], font(t, 12), kMuted);
        text(p, QRect(card.x() + 110, y, 184, 26), values[i], font(t, 12), kText);
    }
    p.setPen(QPen(kLine, 1));
    p.drawLine(card.x() + 16, card.y() + 110, card.right() - 16, card.y() + 110);
    text(p, QRect(card.x() + 16, card.y() + 118, 150, 22), t.printUserID, font(t, 12, true), kText);
    const QRect id(card.x() + 16, card.y() + 140, 160, 28);
    text(p, id, "20231588", font(t, 20, true), kBlue);
    // The number starts right at the left edge of `id`, so the ring gets 4 more pixels on that
    // side.
    mark(p, id.adjusted(-4, 0, 0, 0));

    // Where the number goes: the setup window's field.
    const QRect setup(content.right() - 196, content.y() + 150, 180, 88);
    p.setBrush(QColor(0xf6, 0xf8, 0xfb));
    p.setPen(QPen(QColor(0xb8, 0xbe, 0xc8), 1));
    p.drawRoundedRect(setup, 6, 6);
    text(p, QRect(setup.x() + 12, setup.y() + 10, setup.width() - 24, 22), t.setupField,
         font(t, 12), kText);
    const QRect box(setup.x() + 12, setup.y() + 38, setup.width() - 24, 30);
    p.setBrush(Qt::white);
    p.setPen(QPen(kBlue, 2));
    p.drawRoundedRect(box, 4, 4);
    text(p, box.adjusted(10, 0, 0, 0), "20231588|", font(t, 13), kText);
    // An arrow from the number to the field.
    p.setPen(QPen(kMark, 3, Qt::SolidLine, Qt::RoundCap));
    // Starting 12 past the number clears the ring, which reaches about 7 pixels out with its line
    // width.
    const QPointF from(id.right() + 12, id.center().y());
    const QPointF to(box.x() - 10, box.center().y());
    QPainterPath curve(from);
    // Both control points lie level with their ends, so the curve leaves and arrives horizontally
    // and fits the head, which points straight right.
    curve.cubicTo(from + QPointF(50, 0), to - QPointF(50, 0), to);
    // The white brush from the field is still set and would fill the bend of the curve.
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    QPainterPath head;
    head.moveTo(to + QPointF(4, 0));
    head.lineTo(to + QPointF(-9, -7));
    head.lineTo(to + QPointF(-9, 7));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kMark);
    p.drawPath(head);
    stepBadge(p, t, 3, QPoint(content.x() + 34, content.y() + 65));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before text is drawn. It also takes Qt's own options, such as -platform, out of
    // argc, so the check below counts just the folder.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const Texts* t : {&kEnglish, &kChinese}) {
        const QImage pages[] = {page1(*t), page2(*t), page3(*t)};
        for (int i = 0; i < 3; ++i) {
            // With the folder "out", page 2 in Chinese becomes out/HelpPage2_zh_CN.png.
            const QString path =
                QString("%1/HelpPage%2_%3.png").arg(folder).arg(i + 1).arg(t->language);
            // save() does not create a missing folder. The first failure ends the run with status
            // 1, and pictures already written stay. PNG is lossless, so the 9 bears on file size
            // and time, not on the pixels.
            if (!pages[i].save(path, "PNG", 9)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
