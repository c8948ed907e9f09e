// Build and documentation helper: renders the icon's PNG sizes, turns the
// user's guide into HTML pages, and grabs the screen for the guide's pictures.
//
//   doc_tool icon IN.svg SIZE OUT.png
//   doc_tool html IN.md OUT.html
//   doc_tool index IN.md GUIDE.html OUT.html
//   doc_tool grab OUT.png [WIDTH] [X Y W H]
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

namespace {

int fail(const QString& text) {
  std::fprintf(stderr, "doc_tool: %s\n", qPrintable(text));
  return 1;
}

bool writeText(const QString& path, const QString& text) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(text.toUtf8()) >= 0 && f.flush();
}

bool readText(const QString& path, QString& text) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  text = QString::fromUtf8(f.readAll());
  return true;
}

// The anchor a heading gets, as GitHub forms it, so that the guide's own
// "#section" links work both on the web and in the installed pages.
QString slug(const QString& heading) {
  QString s = heading.toLower();
  s.remove(QRegularExpression(QStringLiteral("[^\\w\\- ]")));
  s.replace(' ', '-');
  return s;
}

struct Heading {
  int level;
  QString text;
};

QList<Heading> headings(QTextDocument& doc) {
  QList<Heading> out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (int level = b.blockFormat().headingLevel(); level > 0) out.append({level, b.text()});
  return out;
}

// Names every heading with its anchor.
void anchorHeadings(QTextDocument& doc) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() == 0 || b.text().isEmpty()) continue;
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorNames({slug(b.text())});
    c.mergeCharFormat(f);
  }
}

const char* kStyle =
    "body{font-family:sans-serif;max-width:52em;margin:1em auto;padding:0 1em;line-height:1.45}"
    "img{max-width:100%;height:auto;border:1px solid #ccc}"
    "code,pre{font-family:monospace;background:#f4f4f4}"
    "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.2em .5em}";

// Our own page head and body tag in place of the editor styles Qt writes.
QString pageOf(const QString& title, QString html) {
  const qsizetype body = html.indexOf(QLatin1String("<body"));
  const qsizetype open = body < 0 ? -1 : html.indexOf('>', body);
  const qsizetype end = html.lastIndexOf(QLatin1String("</body>"));
  if (open >= 0 && end > open) html = html.mid(open + 1, end - open - 1);
  // Block margins as the editor lays them out; the page's style sheet sets its own.
  static const QRegularExpression blockStyle(
      QStringLiteral("<(h[1-6]|p|li|ul|ol|pre|table|tr|td|th)((?: [a-z]+=\"[^\"]*\")*?) "
                     "style=\"[^\"]*\""));
  html.replace(blockStyle, QStringLiteral("<\\1\\2"));
  return QStringLiteral(
             "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
             "<title>%1</title><style>%2</style></head>\n<body>\n%3\n</body></html>\n")
      .arg(title.toHtmlEscaped(), QLatin1String(kStyle), html);
}

bool loadMarkdown(const QString& path, QTextDocument& doc) {
  QString md;
  if (!readText(path, md)) return false;
  doc.setMarkdown(md, QTextDocument::MarkdownDialectGitHub);
  return true;
}

int html(const QString& in, const QString& out) {
  QTextDocument doc;
  if (!loadMarkdown(in, doc)) return fail("cannot read " + in);
  const QList<Heading> hs = headings(doc);
  const QString title = hs.isEmpty() ? QFileInfo(in).baseName() : hs.first().text;
  anchorHeadings(doc);
  if (!writeText(out, pageOf(title, doc.toHtml()))) return fail("cannot write " + out);
  return 0;
}

// An A to Z of the guide: its sections and the commands it names in bold,
// each linking to the section that tells of it.
int index(const QString& in, const QString& guide, const QString& out) {
  QTextDocument doc;
  if (!loadMarkdown(in, doc)) return fail("cannot read " + in);
  QString title;
  QString section;
  QMap<QString, QPair<QString, QString>> topics;  // lower-case text: text, anchor
  auto add = [&](QString text, const QString& anchor) {
    text = text.trimmed();
    if (text.endsWith(QLatin1String("..."))) text.chop(3);
    if (!text.isEmpty() && !topics.contains(text.toLower()))
      topics.insert(text.toLower(), {text, anchor});
  };
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() > 0) {
      section = slug(b.text());
      if (title.isEmpty())
        title = b.text();
      else
        add(b.text(), section);
      continue;
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (section.isEmpty() || f.charFormat().fontWeight() < QFont::Bold) continue;
      // "Tree ▸ Squeeze" is found under Squeeze.
      add(f.text().split(QChar(0x25B8)).last(), section);
    }
  }
  if (title.isEmpty()) return fail(in + " has no headings");
  const QString page = QFileInfo(guide).fileName();
  QString body = QStringLiteral(
                     "<h1>%1: Index</h1>\n<p>Every topic of the <a href=\"%2\">guide</a>. "
                     "Your browser's Find (Ctrl+F) searches a page.</p>\n")
                     .arg(title.toHtmlEscaped(), page);
  QChar letter;
  for (const auto& [text, anchor] : topics) {
    if (text.at(0).toUpper() != letter) {
      if (!letter.isNull()) body += "</ul>\n";
      letter = text.at(0).toUpper();
      body += QStringLiteral("<h2>%1</h2>\n<ul>\n").arg(letter);
    }
    body += QStringLiteral("<li><a href=\"%1#%2\">%3</a></li>\n")
                .arg(page, anchor, text.toHtmlEscaped());
  }
  body += "</ul>\n";
  if (!writeText(out, pageOf(title + ": Index", "<body>" + body + "</body>")))
    return fail("cannot write " + out);
  return 0;
}

int icon(const QString& in, int size, const QString& out) {
  QSvgRenderer svg(in);
  if (!svg.isValid()) return fail("cannot read " + in);
  if (size < 1 || size > 4096) return fail("bad size");
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  svg.render(&p);
  p.end();
  if (!image.save(out, "PNG")) return fail("cannot write " + out);
  return 0;
}

// The whole screen, or a part of it, scaled down to WIDTH pixels.
int grab(const QStringList& args) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return fail("no screen");
  QImage image = screen->grabWindow(0).toImage();
  if (args.size() >= 7)
    image = image.copy(args[3].toInt(), args[4].toInt(), args[5].toInt(), args[6].toInt());
  const int width = args.size() >= 3 ? args[2].toInt() : 0;
  if (width > 0 && image.width() > width)
    image = image.scaledToWidth(width, Qt::SmoothTransformation);
  image = image.convertToFormat(QImage::Format_RGB888);
  if (!image.save(args[1], "PNG", 9)) return fail("cannot write " + args[1]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool grabbing = argc >= 2 && qstrcmp(argv[1], "grab") == 0;
  // Only grabbing needs a display; the build steps run without one.
  if (!grabbing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList a = app.arguments().mid(1);
  if (a.size() == 4 && a[0] == "icon") return icon(a[1], a[2].toInt(), a[3]);
  if (a.size() == 3 && a[0] == "html") return html(a[1], a[2]);
  if (a.size() == 4 && a[0] == "index") return index(a[1], a[2], a[3]);
  if (grabbing && a.size() >= 2) return grab(a);
  std::fprintf(stderr,
               "usage: doc_tool icon IN.svg SIZE OUT.png\n"
               "       doc_tool html IN.md OUT.html\n"
               "       doc_tool index IN.md GUIDE.html OUT.html\n"
               "       doc_tool grab OUT.png [WIDTH] [X Y W H]\n");
  return 2;
}
