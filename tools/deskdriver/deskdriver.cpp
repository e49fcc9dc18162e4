// The desktop as the real-program tests see it, from one long-lived process: it keeps a connection
// to the X server, answers questions about windows and screenshots, and waits for what the tests
// need (a window mapped, framed, focused or gone, the window manager's answer to a request, the
// width rule's verdict, hands drawn) by blocking on the server's events. The tests' shell harness
// (tests/system/lib.sh) runs it as a coprocess: one command a line on stdin, its fields separated
// by the character 0x1f; one answer a line on stdout:
//   ok [VALUES]    done; the values, separated by spaces
//   no [WHY]       a wait that ran out, a window that is gone, a file that cannot be read
//   error WHY      a command the driver does not understand
// Waits take their limit in seconds (T). Windows are numbers, decimal or 0x-hexadecimal; an AREA
// is "X,Y,W,H" in the picture, "all", or "dial:R", the square of R pixels around the dial's centre
// for the picture's size as the clock computes it.
//
// Every command is one add() in Driver's add...Commands(): its name, how many arguments it needs
// at least, the usage told when it gets fewer, and the handler that answers it.

#include "clockoutput.h"
#include "shots.h"
#include "xdesk.h"

#include "clock/dial/dial.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace deskdriver;

namespace {

using Args = std::vector<std::string>;

// Thrown by the argument parsers and the handlers for a malformed command. main() turns it into
// the "error WHY" answer and reads on, so a mistyped command costs one answer and does not end the
// process.
struct BadCommand
{
    std::string why;
};

// Base 0 lets the prefix choose the base: "31" and "0x1f" are both 31, and a leading zero means
// octal, so "010" is 8. The whole text must be used up, which refuses "12px"; an empty text or one
// beyond the range of long makes stol throw and ends in the same BadCommand.
long number(const std::string &text)
{
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used, 0);
        if (used == text.size())
            return value;
    } catch (const std::exception &) {
    }
    throw BadCommand{"not a number: '" + text + "'"};
}

// Takes fractions such as "0.5" and demands the whole text as number() does, so "2s" is refused.
// picture-differ also parses its fuzz percentage with it.
double seconds(const std::string &text)
{
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size())
            return value;
    } catch (const std::exception &) {
    }
    throw BadCommand{"not a time in seconds: '" + text + "'"};
}

// Takes the decimal ids this driver answers with as well as the hexadecimal form: "0x1400003" and
// "20971523" are the same window. Whether the window exists is for the caller to find out.
xcb_window_t windowArg(const std::string &text)
{
    return xcb_window_t(number(text));
}

// The separator goes in once the text is no longer empty, so no values give "" and the values 12
// and 15 give "12 15".
std::string join(const std::vector<std::string> &values)
{
    std::string text;
    for (const std::string &value : values)
        text += (text.empty() ? "" : " ") + value;
    return text;
}

std::string rect(const Rect &r)
{
    return std::to_string(r.x) + ' ' + std::to_string(r.y) + ' ' + std::to_string(r.width) + ' '
           + std::to_string(r.height);
}

// A rectangle in picture pixels as left, top, width and height, not as two corners.
struct Area
{
    int x, y, w, h;
};

// Needs the picture because "all" and "dial:R" depend on its size. The shot waits therefore
// resolve their area again for every screenshot, as the window may have been resized in between.
// An explicit X,Y,W,H is passed on as given, without being cut to the picture.
Area area(const std::string &text, const QImage &image)
{
    if (text == "all")
        return {0, 0, image.width(), image.height()};
    if (text.rfind("dial:", 0) == 0) {
        // The centre pixel counts as well, hence the + 1 below: with the centre at 200,260,
        // "dial:10" is the square that starts at 190,250 and is 21 pixels wide and high.
        const int radius = int(number(text.substr(5)));
        const orvanta::DialGeometry g = orvanta::ScaleDialGeometry(image.width(), image.height());
        return {g.CenterX - radius, g.CenterY - radius, 2 * radius + 1, 2 * radius + 1};
    }
    Area a{};
    char c1 = 0, c2 = 0, c3 = 0;
    std::istringstream in(text);
    // Reading into a char takes whatever character stands there, so the separators have to be
    // compared afterwards: "10;20;30;40" can be read but is refused here.
    if (!(in >> a.x >> c1 >> a.y >> c2 >> a.w >> c3 >> a.h) || c1 != ',' || c2 != ',' || c3 != ',')
        throw BadCommand{"not an area X,Y,W,H or dial:R: '" + text + "'"};
    return a;
}

// Padded to 16 digits, so equal digests give equal text and wait-changed can compare strings. The
// buffer holds the 16 digits and the terminating zero.
std::string hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The keysyms of the keys the tests press by name.
uint32_t keysym(const std::string &name)
{
    // The function keys follow one another from F1 at 0xffbe, so F5 is 0xffbe + 4 = 0xffc2. The
    // digit is checked first so that a word that merely begins with F is not handed to number().
    // F13 passes that check, fails the range and ends as an unknown name.
    if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        const long n = number(name.substr(1));
        if (n >= 1 && n <= 12)
            return uint32_t(0xffbe + n - 1);
    }
    if (name == "Escape")
        return 0xff1b;
    if (name == "Return")
        return 0xff0d;
    throw BadCommand{"no keysym known for '" + name + "'"};
}

// Takes everything from index `from` to the end, so colours have to be the last arguments of a
// command. Six values make two colours; none or four are refused. This also catches what the
// minimum in add() lets through, such as wait-pixels with R alone.
std::vector<Colour> colours(const Args &args, std::size_t from)
{
    if (from >= args.size() || (args.size() - from) % 3 != 0)
        throw BadCommand{"colours come as R G B triples"};
    std::vector<Colour> list;
    for (std::size_t i = from; i < args.size(); i += 3)
        list.push_back({int(number(args[i])), int(number(args[i + 1])), int(number(args[i + 2]))});
    return list;
}

// The file's lines that are not empty; none when it cannot be read. What the clock has written to
// its stderr so far is sorted into its files first.
QList<QByteArray> fileLines(const QString &path)
{
    ClockOutput::instance().drainNow();
    QFile file(path);
    QList<QByteArray> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    // A file that ends in a newline gives an empty last piece, which must not count as a line.
    // Positions and counts taken from the result therefore refer to non-empty lines.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// The width rule's last verdict in the clock's trace, as "rests W H", "asks W H NEW_W" or "waits".
// A rest at the very size of a request that the window manager left unanswered within the rule's
// limit is no verdict yet: a loaded window manager may still answer it ("unanswered, rests W H").
std::string lastVerdict(const QString &path)
{
    std::vector<std::string> said; // the rule's last three lines, the latest first
    const QList<QByteArray> lines = fileLines(path);
    for (auto line = lines.crbegin(); line != lines.crend() && said.size() < 3; ++line) {
        // Lines of other kinds in between are passed over and do not count towards the three. The
        // cut removes the six characters of "width ".
        if (line->startsWith("width "))
            said.push_back(line->mid(6).toStdString());
    }
    if (said.empty())
        return {};
    const std::string &verdict = said[0];
    // With "asks 417 526 420", "unanswered" and "rests 417 526" in the trace, in that order, the
    // sizes agree and the result is "unanswered, rests 417 526", which settle does not take for a
    // rest. The space added after the size keeps a height of 526 from matching the start of 5260.
    if (said.size() == 3 && said[1] == "unanswered" && verdict.rfind("rests ", 0) == 0
        && said[2].rfind("asks " + verdict.substr(6) + ' ', 0) == 0)
        return "unanswered, " + verdict;
    return verdict;
}

// Both outcomes begin with "ok" because the question was answered; a leading "no" would tell the
// harness that the command itself failed.
std::string yesNo(bool value)
{
    return value ? "ok yes" : "ok no";
}

// The answer of a wait: "ok", or "no" and why it ran out.
std::string waited(bool done, const std::string &why)
{
    return done ? std::string("ok") : "no " + why;
}

// Joins the view of the desktop, the pictures and a table from command name to handler. The
// constructor fills the table once; afterwards run() looks a name up, checks the argument count
// and calls the handler. The handlers capture `this`, so a Driver has to stay where it was built:
// those in a copy would still work on the first object.
class Driver
{
public:
    explicit Driver(xcb_connection_t *connection);

    // The answer to one command line, its name first; BadCommand for a name the driver does not
    // know or too few arguments.
    std::string run(const Args &args);

private:
    using Handler = std::function<std::string(const Args &)>;

    // One entry of the command table. `usage` is kept as a bare pointer, so the text must outlive
    // the table, which the string literals given to add() do.
    struct Command
    {
        std::size_t arguments; // how many the command needs at least, after its name
        const char *usage;     // told, after "usage: ", when there are fewer
        Handler handler;
    };

    void add(const std::string &name, std::size_t arguments, const char *usage, Handler handler);
    void addWindowCommands();
    void addWaitCommands();
    void addShotCommands();
    void addFileCommands();
    void addPictureCommands();

    WindowFilter filter(const Args &args, std::size_t from);
    QImage picture(const std::string &path);
    std::optional<QImage> capture(xcb_window_t window);
    std::string keep(const std::string &path, const QImage &image);
    std::string shoot(xcb_window_t window, const std::string &path);
    // Screenshots the window until `done` holds for one, each looked at in memory; the last is
    // kept at `path`. Answers "ok"/"no" with `detail`, or why the window could not be read.
    std::string shootUntil(xcb_window_t window, const std::string &path, double limit,
                           const std::function<bool(const QImage &)> &done,
                           const std::function<std::string()> &detail);

    // Works on the connection that main() opens, and closes after the Driver is gone.
    XDesk m_desk;
    // Pictures by path: keep() saves screenshots through it and picture() gets them back through
    // it.
    Shots m_shots;
    std::unordered_map<std::string, Command> m_commands;
};

Driver::Driver(xcb_connection_t *connection)
    : m_desk(connection)
{
    addWindowCommands();
    addWaitCommands();
    addShotCommands();
    addFileCommands();
    addPictureCommands();
}

std::string Driver::run(const Args &args)
{
    // Exists for any line, since split() returns at least one field.
    const std::string &name = args.at(0);
    const auto found = m_commands.find(name);
    if (found == m_commands.end())
        throw BadCommand{"unknown command '" + name + "'"};
    const Command &command = found->second;
    // The name takes one place itself, so a command with `arguments` 2 needs a vector of 3.
    // Surplus arguments are passed on, which is how options and repeated groups reach their
    // handlers.
    if (args.size() < command.arguments + 1)
        throw BadCommand{std::string("usage: ") + command.usage};
    return command.handler(args);
}

// The duplicate is reported as a logic_error, not a BadCommand, and comes out of the constructor,
// outside the try in main(). A name used twice therefore stops the driver at its start instead of
// becoming an answer.
void Driver::add(const std::string &name, std::size_t arguments, const char *usage, Handler handler)
{
    // A name given twice would leave one of the handlers unreachable.
    if (!m_commands.emplace(name, Command{arguments, usage, std::move(handler)}).second)
        throw std::logic_error("deskdriver: command '" + name + "' added twice");
}

// Windows and what the window manager says of them.
void Driver::addWindowCommands()
{
    // All criteria are optional, and a search that matches nothing is still "ok" with no ids after
    // it; wait-find is the command that fails in that case.
    add("find", 0, "find [CRITERION...]", [this](const Args &args) {
        return "ok " + join([&] {
                   std::vector<std::string> ids;
                   for (xcb_window_t w : m_desk.find(filter(args, 1)))
                       ids.push_back(std::to_string(w));
                   return ids;
               }());
    });
    add("wait-find", 1, "wait-find T CRITERION...", [this](const Args &args) -> std::string {
        // Parsed before the wait, so a wrong criterion is refused at once. The predicate below
        // stores its result in `found`, which is not empty once the wait has succeeded; the answer
        // is the first window in the order find() gives, and further matches are dropped.
        const WindowFilter f = filter(args, 2);
        std::vector<xcb_window_t> found;
        if (!m_desk.waitUntil(
                seconds(args[1]), [&] { return !(found = m_desk.find(f)).empty(); }, 25))
            return "no no such window";
        return "ok " + std::to_string(found.front());
    });
    // One handler for both names; the name says which rectangle.
    const Handler clientOrOuter = [this](const Args &args) {
        // args[0] is the name the command was called by. Anything but "client" is treated as
        // "outer", so a further name for this handler would need a case of its own.
        const auto r = args[0] == "client" ? m_desk.client(windowArg(args[1]))
                                           : m_desk.outer(windowArg(args[1]));
        return r ? "ok " + rect(*r) : "no window gone";
    };
    add("client", 1, "client|outer ID", clientOrOuter);
    add("outer", 1, "client|outer ID", clientOrOuter);
    add("created", 1, "created ID", [this](const Args &args) {
        const auto size = m_desk.createdSize(windowArg(args[1]));
        return size ? "ok " + std::to_string(size->first) + ' ' + std::to_string(size->second)
                    : "no not seen created";
    });
    // Answers left, right, top, bottom, the order in which wait-frame-change takes the old
    // margins, so the answer can be passed on to it unchanged.
    add("frame", 1, "frame ID", [this](const Args &args) -> std::string {
        const auto m = m_desk.frame(windowArg(args[1]));
        if (!m)
            return "no window gone";
        return "ok " + std::to_string(m->left) + ' ' + std::to_string(m->right) + ' '
               + std::to_string(m->top) + ' ' + std::to_string(m->bottom);
    });
    add("toplevel", 1, "toplevel ID", [this](const Args &args) {
        const auto top = m_desk.toplevel(windowArg(args[1]));
        return top ? "ok " + std::to_string(*top) : "no window gone";
    });
    add("viewable", 1, "viewable ID",
        [this](const Args &args) { return yesNo(m_desk.viewable(windowArg(args[1]))); });
    add("override", 1, "override ID",
        [this](const Args &args) { return yesNo(m_desk.overrideRedirect(windowArg(args[1]))); });
    add("caption", 1, "caption ID",
        [this](const Args &args) { return "ok " + m_desk.caption(windowArg(args[1])); });
    add("class", 1, "class ID", [this](const Args &args) {
        const auto value = m_desk.wmClass(windowArg(args[1]));
        return value ? "ok " + value->first + ' ' + value->second : "no no WM_CLASS";
    });
    add("wm-state", 1, "wm-state ID",
        [this](const Args &args) { return "ok " + m_desk.wmState(windowArg(args[1])); });
    add("atoms", 2, "atoms ID PROPERTY", [this](const Args &args) {
        return "ok " + join(m_desk.atomList(windowArg(args[1]), args[2]));
    });
    add("window-property", 2, "window-property ID PROPERTY", [this](const Args &args) {
        // An absent value is a "no" with the property's name. atoms and cardinals have no such
        // answer: an empty list gives a bare "ok" there.
        const auto value = m_desk.windowProperty(windowArg(args[1]), args[2]);
        return value ? "ok " + std::to_string(*value) : "no no " + args[2];
    });
    add("cardinals", 2, "cardinals ID PROPERTY", [this](const Args &args) {
        std::vector<std::string> values;
        for (uint32_t v : m_desk.cardinals(windowArg(args[1]), args[2]))
            values.push_back(std::to_string(v));
        return "ok " + join(values);
    });
    // A size is one word such as "48x48", so the spaces from join() still separate the sizes.
    add("icon-sizes", 1, "icon-sizes ID", [this](const Args &args) {
        std::vector<std::string> sizes;
        for (const auto &[w, h] : m_desk.iconSizes(windowArg(args[1])))
            sizes.push_back(std::to_string(w) + 'x' + std::to_string(h));
        return "ok " + join(sizes);
    });
    add("stacking", 0, "stacking", [this](const Args &) {
        std::vector<std::string> ids;
        for (xcb_window_t w : m_desk.stacking())
            ids.push_back(std::to_string(w));
        return "ok " + join(ids);
    });
    add("active", 0, "active", [this](const Args &) {
        // Having no active window is an answer, not a failure: it is told as 0, which is no
        // window's id.
        const auto active = m_desk.activeWindow();
        return "ok " + std::to_string(active.value_or(0));
    });
    add("focus", 0, "focus",
        [this](const Args &) { return "ok " + std::to_string(m_desk.inputFocus()); });
    add("supported", 1, "supported ATOM",
        [this](const Args &args) { return yesNo(m_desk.supported(args[1])); });
    add("cursor", 0, "cursor", [this](const Args &) {
        const auto shown = m_desk.cursor();
        return shown ? "ok " + *shown : "no the server does not tell its cursor (no XFixes)";
    });
    add("root", 0, "root", [this](const Args &) { return "ok " + std::to_string(m_desk.root()); });
    add("screen", 0, "screen", [this](const Args &) {
        const Rect s = m_desk.screen();
        return "ok " + std::to_string(s.width) + ' ' + std::to_string(s.height);
    });
}

// Waits for the server's news.
void Driver::addWaitCommands()
{
    const Handler viewableOrGone = [this](const Args &args) {
        const xcb_window_t w = windowArg(args[1]);
        // One comparison serves both waits: wait-viewable ends when viewable() turns true,
        // wait-gone when it turns false. A window that is unmapped but still exists therefore
        // counts as gone too.
        const bool shown = args[0] == "wait-viewable";
        // Called before the first look at the window, because a change that fell between a look
        // and a later watch() could be missed.
        m_desk.watch(w);
        return waited(
            m_desk.waitUntil(seconds(args[2]), [&] { return m_desk.viewable(w) == shown; }),
            shown ? "not shown" : "still shown");
    };
    add("wait-viewable", 2, "wait-viewable|wait-gone ID T", viewableOrGone);
    add("wait-gone", 2, "wait-viewable|wait-gone ID T", viewableOrGone);
    add("wait-framed", 2, "wait-framed ID T", [this](const Args &args) {
        const xcb_window_t w = windowArg(args[1]);
        m_desk.watch(w);
        return waited(m_desk.waitUntil(seconds(args[2]),
                                       [&] {
                                           // Framed means that the toplevel is another window than
                                           // w itself, one the window manager has put around it.
                                           // The state is asked for as well, because a frame alone
                                           // does not say that the window is shown normally. An
                                           // empty `top`, for a window that is gone, keeps the
                                           // wait going.
                                           const auto top = m_desk.toplevel(w);
                                           return top && *top != w && m_desk.wmState(w) == "Normal";
                                       }),
                      "not framed in the normal state");
    });
    add("wait-wm-state", 3, "wait-wm-state ID STATE T", [this](const Args &args) {
        const xcb_window_t w = windowArg(args[1]);
        m_desk.watch(w);
        std::string state;
        // The predicate leaves the last state it saw in `state`, so a failed wait can tell it
        // without asking again; an empty state is told as "none".
        const bool done = m_desk.waitUntil(seconds(args[3]),
                                           [&] { return (state = m_desk.wmState(w)) == args[2]; });
        return done ? "ok" : "no " + (state.empty() ? std::string("none") : state);
    });
    add("wait-atom", 5, "wait-atom ID PROPERTY ATOM yes|no T", [this](const Args &args) {
        const xcb_window_t w = windowArg(args[1]);
        const bool present = args[4] == "yes";
        m_desk.watch(w);
        std::vector<std::string> atoms;
        const bool done = m_desk.waitUntil(seconds(args[5]), [&] {
            atoms = m_desk.atomList(w, args[2]);
            // Being found has to equal `present`. With "yes" the atom must turn up; with anything
            // else it must be absent, which an empty list satisfies at once.
            return (std::find(atoms.begin(), atoms.end(), args[3]) != atoms.end()) == present;
        });
        return done ? "ok" : "no " + join(atoms);
    });
    add("wait-focus", 2, "wait-focus ID T", [this](const Args &args) {
        const xcb_window_t w = windowArg(args[1]);
        m_desk.watch(w);
        // The failure reports the active window and the focus as they were when the wait ended.
        const bool done = m_desk.waitUntil(seconds(args[2]), [&] {
            // Two separate facts have to agree: the active window as the window manager announces
            // it, and the server's input focus. During a change one may already name w while the
            // other does not. With no active window the comparison is false.
            return m_desk.activeWindow() == w && m_desk.inputFocus() == w;
        });
        return waited(done, "active " + std::to_string(m_desk.activeWindow().value_or(0))
                                + ", focus " + std::to_string(m_desk.inputFocus()));
    });
    add("wait-above", 3, "wait-above A B T", [this](const Args &args) {
        const xcb_window_t a = windowArg(args[1]), b = windowArg(args[2]);
        return waited(m_desk.waitUntil(seconds(args[3]),
                                       [&] {
                                           const auto order = m_desk.stacking();
                                           const auto pa = std::find(order.begin(), order.end(), a);
                                           const auto pb = std::find(order.begin(), order.end(), b);
                                           // A later place in stacking() is taken as higher: in
                                           // the order 5, 9, 7 the window 7 is above both others.
                                           // Both windows have to be in the list, since a missing
                                           // A would give end(), which lies behind every entry and
                                           // would pass for above.
                                           return pa != order.end() && pb != order.end() && pa > pb;
                                       }),
                      "not above");
    });
    const Handler waitClientOrOuter = [this](const Args &args) -> std::string {
        const xcb_window_t w = windowArg(args[1]);
        const bool client = args[0] == "wait-client";
        // In the order of `keys`: x, y, width, height. An entry that stays empty is not checked,
        // so "w=417" alone accepts any position and height.
        std::optional<long> want[4];
        long tolerance = 0;
        // With "not": until the geometry is another than the one given.
        bool away = false;
        const char *keys[4] = {"x=", "y=", "w=", "h="};
        // The criteria follow the name, ID and T, in any order. What is left after the two
        // characters of "x=" or the ten of "tolerance=" is the number, so "x=-5" gives -5.
        for (std::size_t i = 3; i < args.size(); ++i) {
            bool known = args[i] == "not";
            away = away || known;
            for (int k = 0; k < 4; ++k) {
                if (args[i].rfind(keys[k], 0) == 0) {
                    want[k] = number(args[i].substr(2));
                    known = true;
                }
            }
            if (args[i].rfind("tolerance=", 0) == 0) {
                tolerance = number(args[i].substr(10));
                known = true;
            }
            if (!known)
                throw BadCommand{"unknown geometry criterion: '" + args[i] + "'"};
        }
        // With a tolerance of 2, a wanted 417 accepts 415 to 419.
        const auto close = [tolerance](int value, const std::optional<long> &wanted) {
            return !wanted || std::abs(value - *wanted) <= tolerance;
        };
        m_desk.watch(w);
        std::optional<Rect> r;
        const bool done = m_desk.waitUntil(seconds(args[2]), [&] {
            r = client ? m_desk.client(w) : m_desk.outer(w);
            // `away` turns the comparison round. With "not x=10 y=20" a change in one of the two
            // is enough, since a single mismatch makes the bracket false. A window that is gone
            // fulfils neither form, as `r` is empty then.
            return r
                   && away
                          != (close(r->x, want[0]) && close(r->y, want[1])
                              && close(r->width, want[2]) && close(r->height, want[3]));
        });
        // `r` comes from the last look, so after a timeout the answer still tells where the window
        // stood and how large it was.
        if (!r)
            return "no window gone";
        return (done ? "ok " : "no ") + rect(*r);
    };
    add("wait-client", 2, "wait-client|wait-outer ID T [not] [x=X] [y=Y] [w=W] [h=H] [tolerance=N]",
        waitClientOrOuter);
    add("wait-outer", 2, "wait-client|wait-outer ID T [not] [x=X] [y=Y] [w=W] [h=H] [tolerance=N]",
        waitClientOrOuter);
    add("configures", 1, "configures ID", [this](const Args &args) {
        return "ok " + std::to_string(m_desk.configures(windowArg(args[1])));
    });
    // MARK is a count taken earlier with configures. A caller who takes it before causing the
    // change cannot miss an event that comes before this wait begins: with mark 4 and a count of 5
    // by now, the wait ends at once.
    add("wait-configured", 3, "wait-configured ID MARK T", [this](const Args &args) {
        const xcb_window_t w = windowArg(args[1]);
        const unsigned mark = unsigned(number(args[2]));
        return waited(
            m_desk.waitUntil(seconds(args[3]), [&] { return m_desk.configures(w) > mark; }),
            "no configure event");
    });
    add("key-presses", 2, "key-presses ID KEY", [this](const Args &args) {
        return "ok " + std::to_string(m_desk.keyPresses(windowArg(args[1]), keysym(args[2])));
    });
    add("wait-closed", 4, "wait-closed ID T KEY MARK", [this](const Args &args) -> std::string {
        // Gone, or the window itself got the key that was to close it.
        const xcb_window_t w = windowArg(args[1]);
        const uint32_t key = keysym(args[3]);
        const unsigned mark = unsigned(number(args[4]));
        bool gotKey = false;
        const bool gone = m_desk.waitUntil(seconds(args[2]), [&] {
            // Compared with a count from key-presses, taken before the key was sent. A key that
            // reached the window ends the wait early, because the window was still there to
            // receive it, but that alone is not success.
            gotKey = m_desk.keyPresses(w, key) > mark;
            return !m_desk.viewable(w) || gotKey;
        });
        // The wait returns true for either reason, so the window is looked at again. If it is gone
        // the answer is "ok", even when the key arrived as well; if it is still shown after
        // getting Escape, the answer is "no key Escape reached the window".
        if (gone && !m_desk.viewable(w))
            return "ok";
        return gotKey ? "no key " + args[3] + " reached the window" : "no still shown";
    });
    add("count-configures", 2, "count-configures ID SECONDS", [this](const Args &args) {
        return "ok "
               + std::to_string(m_desk.configuresDuring(windowArg(args[1]), seconds(args[2])));
    });
    add("settle", 3, "settle ID T TRACE [height=H tolerance=N]",
        [this](const Args &args) -> std::string {
            const xcb_window_t w = windowArg(args[1]);
            const QString trace = QString::fromStdString(args[3]);
            std::optional<long> height;
            long tolerance = 0;
            // The options follow the name, ID, T and TRACE. The tolerance applies to the height
            // alone, so it has no effect without height=.
            for (std::size_t i = 4; i < args.size(); ++i) {
                if (args[i].rfind("height=", 0) == 0)
                    height = number(args[i].substr(7));
                else if (args[i].rfind("tolerance=", 0) == 0)
                    tolerance = number(args[i].substr(10));
                else
                    throw BadCommand{"unknown settle option: '" + args[i] + "'"};
            }
            m_desk.watch(w);
            std::optional<Rect> r;
            std::string verdict;
            // Settled: the rule has looked at the size the window has now and asks for nothing.
            const bool done = m_desk.waitUntil(
                seconds(args[2]),
                [&] {
                    r = m_desk.outer(w);
                    // Size and verdict are both fetched anew in every round. For an outer size of
                    // 417 by 526 the verdict has to be exactly "rests 417 526"; a rest at an older
                    // size, "asks", "waits" and "unanswered, rests 417 526" all keep the wait
                    // going.
                    verdict = lastVerdict(trace);
                    return r
                           && verdict
                                  == "rests " + std::to_string(r->width) + ' '
                                         + std::to_string(r->height)
                           && (!height || std::abs(r->height - *height) <= tolerance);
                },
                20);
            if (!r)
                return "no window gone";
            return (done ? "ok " : "no ") + rect(*r)
                   + (done ? "" : " (last verdict: " + verdict + ")");
        });
    add("ping", 2, "ping ID T", [this](const Args &args) {
        return waited(m_desk.ping(windowArg(args[1]), seconds(args[2])), "no answer");
    });
    add("wm-sync", 1, "wm-sync T", [this](const Args &args) {
        return waited(m_desk.managerSync(seconds(args[1])), "no answer from the window manager");
    });
    add("wait-cursor", 4, "wait-cursor X Y CURSOR T", [this](const Args &args) {
        // CURSOR as the cursor command tells it: a name, or # and a serial.
        std::string shown;
        // `shown` is there for the failure answer, which tells the cursor seen instead of the
        // wanted one.
        const bool done = m_desk.waitCursor(int(number(args[1])), int(number(args[2])), args[3],
                                            seconds(args[4]), shown);
        return done ? std::string("ok") : "no " + (shown.empty() ? std::string("none") : shown);
    });
    add("wait-no-clients", 1, "wait-no-clients T", [this](const Args &args) {
        // The window manager manages no window (_NET_CLIENT_LIST is empty).
        std::vector<uint32_t> clients;
        const bool done = m_desk.waitUntil(seconds(args[1]), [&] {
            clients = m_desk.cardinals(m_desk.root(), "_NET_CLIENT_LIST");
            return clients.empty();
        });
        // `clients` still holds the list from the last look, so a failure names the windows that
        // are left. The quotes keep a caption with spaces apart from the next id.
        std::vector<std::string> ids;
        for (uint32_t c : clients)
            ids.push_back(std::to_string(c) + " \"" + m_desk.caption(c) + '"');
        return done ? "ok" : "no " + join(ids);
    });
    add("manager", 0, "manager", [this](const Args &) {
        const auto name = m_desk.managerName();
        return name ? "ok " + *name : "no no window manager announced itself";
    });
    add("wait-manager", 2, "wait-manager OLD_NAME T", [this](const Args &args) {
        // Another window manager than the one named (a replacement taking over).
        std::optional<std::string> name;
        // No announced name is not yet a change, so the gap between the old manager leaving and
        // the new one announcing itself does not end the wait. The comparison goes by name alone.
        // After success `name` holds the new one.
        const bool done = m_desk.waitUntil(
            seconds(args[2]), [&] { return (name = m_desk.managerName()) && *name != args[1]; },
            50);
        return done ? "ok " + *name : "no no other window manager";
    });
    add("wait-frame-change", 6, "wait-frame-change ID LEFT RIGHT TOP BOTTOM T",
        [this](const Args &args) {
            const xcb_window_t w = windowArg(args[1]);
            const Margins old{int(number(args[2])), int(number(args[3])), int(number(args[4])),
                              int(number(args[5]))};
            m_desk.watch(w);
            return waited(
                m_desk.waitUntil(seconds(args[6]),
                                 [&] {
                                     // One changed margin is enough. A window that is gone has no
                                     // margins and does not count as changed, so that wait runs
                                     // out.
                                     const auto m = m_desk.frame(w);
                                     return m
                                            && (m->left != old.left || m->right != old.right
                                                || m->top != old.top || m->bottom != old.bottom);
                                 }),
                "the frame did not change");
        });
    add("wait-managed", 1, "wait-managed T", [this](const Args &args) -> std::string {
        // One deadline serves both steps: with T = 5 and two seconds spent until the announcement,
        // managerTakesWindows() is given the remaining three. The cast lets T be a fraction such
        // as 0.5.
        const auto end = Clock::now()
                         + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(seconds(args[1])));
        const auto left = [&] { return std::chrono::duration<double>(end - Clock::now()).count(); };
        // Announced (a check window with a name), then taking new windows, which some do later.
        if (!m_desk.waitUntil(
                left(), [&] { return m_desk.managerName().has_value(); }, 25))
            return "no no window manager announced itself";
        if (!m_desk.managerTakesWindows(left()))
            return "no the window manager does not take new windows";
        return "ok " + *m_desk.managerName();
    });
}

// Screenshots.
void Driver::addShotCommands()
{
    add("shot", 2, "shot ID PNG",
        [this](const Args &args) { return shoot(windowArg(args[1]), args[2]); });
    add("wait-pixels", 6, "wait-pixels ID PNG T AREA MIN R G B...", [this](const Args &args) {
        // Parsed before the wait, so wrong colours are refused without a screenshot. AREA has to
        // be resolved against a picture and is therefore read in the predicate.
        const std::vector<Colour> wanted = colours(args, 6);
        const long minimum = number(args[5]);
        // Lives outside the predicate so that the answer carries the count of the last screenshot,
        // whether or not it reached MIN.
        int n = 0;
        return shootUntil(
            windowArg(args[1]), args[2], seconds(args[3]),
            [&](const QImage &image) {
                const Area a = area(args[4], image);
                n = Shots::count(image, a.x, a.y, a.w, a.h, wanted);
                return n >= minimum;
            },
            [&] { return std::to_string(n); });
    });
    // DIGEST is the text that digest, or an earlier wait-changed, gave for the same area. It is
    // compared as text and so needs all 16 digits. The answer carries the latest digest, ready to
    // be given to the next wait.
    add("wait-changed", 5, "wait-changed ID PNG T AREA DIGEST", [this](const Args &args) {
        std::string digest;
        return shootUntil(
            windowArg(args[1]), args[2], seconds(args[3]),
            [&](const QImage &image) {
                const Area a = area(args[4], image);
                digest = hex(Shots::digest(image, a.x, a.y, a.w, a.h));
                return digest != args[5];
            },
            [&] { return digest; });
    });
    add("wait-bands", 5, "wait-bands ID PNG T AREA COUNT", [this](const Args &args) {
        // Screenshots until the area shows that many rows of dark text (a menu drawn).
        const long wanted = number(args[5]);
        std::size_t bands = 0;
        return shootUntil(
            windowArg(args[1]), args[2], seconds(args[3]),
            [&](const QImage &image) {
                const Area a = area(args[4], image);
                bands = Shots::darkBands(image, a.x, a.y, a.w, a.h).size();
                // Exactly that many, not at least: when 5 rows are wanted, a picture with 3 and
                // one with 6 both keep the wait going.
                return long(bands) == wanted;
            },
            [&] { return std::to_string(bands); });
    });
    add("wait-same", 4, "wait-same ID PNG T REFERENCE_PNG", [this](const Args &args) {
        // Screenshots until one is the reference, pixel for pixel.
        const QImage reference = picture(args[4]);
        int differing = -1;
        return shootUntil(
            windowArg(args[1]), args[2], seconds(args[3]),
            [&](const QImage &image) {
                // -1 stands for sizes that differ. The pixels are not compared then, since the
                // width and height of a larger screenshot would reach beyond the reference.
                differing = image.size() != reference.size()
                                ? -1
                                : Shots::differing(image, 0, 0, reference, 0, 0, image.width(),
                                                   image.height());
                return differing == 0;
            },
            [&] {
                return differing < 0 ? std::string("sizes differ")
                                     : std::to_string(differing) + " pixels differ";
            });
    });
}

// Files the clock writes: its stderr, its traces.
void Driver::addFileCommands()
{
    // Works on the single ClockOutput that fileLines() drains, not on the Driver, so the commands
    // that read files through fileLines() see current contents once this has succeeded.
    add("clock-output", 3, "clock-output OUTPUT TRACE STDERR", [](const Args &args) {
        return ClockOutput::instance().start(QString::fromStdString(args[1]),
                                             QString::fromStdString(args[2]),
                                             QString::fromStdString(args[3]))
                   ? std::string("ok")
                   : "no cannot read " + args[1];
    });
    // Also "ok" when nothing is being followed, because stop() returns at once if there is no
    // reader thread.
    add("clock-output-done", 0, "clock-output-done", [](const Args &) {
        ClockOutput::instance().stop();
        return std::string("ok");
    });
    add("wait-lines", 4, "wait-lines T FILE TEXT COUNT", [this](const Args &args) {
        const QString path = QString::fromStdString(args[2]);
        const QByteArray text = QByteArray::fromStdString(args[3]);
        const long wanted = number(args[4]);
        long found = 0;
        const bool done = m_desk.waitUntil(
            seconds(args[1]),
            [&] {
                // Counted from zero in every round, since fileLines() returns the whole file each
                // time; adding on would count the same line once per round.
                found = 0;
                for (const QByteArray &line : fileLines(path))
                    found += line.contains(text) ? 1 : 0;
                return found >= wanted;
            },
            20);
        return (done ? "ok " : "no ") + std::to_string(found);
    });
    // Empty lines are left out just as in wait-trace, so the answer can serve as LINES there. A
    // file that cannot be read counts as 0.
    add("trace-lines", 1, "trace-lines FILE", [](const Args &args) {
        return "ok " + std::to_string(fileLines(QString::fromStdString(args[1])).size());
    });
    add("wait-trace", 4, "wait-trace T FILE LINES PREFIX...", [this](const Args &args) {
        // A line that starts with one of the PREFIXes, after the first LINES lines of the file.
        const QString path = QString::fromStdString(args[2]);
        const long after = number(args[3]);
        std::vector<QByteArray> prefixes;
        for (std::size_t i = 4; i < args.size(); ++i)
            prefixes.push_back(QByteArray::fromStdString(args[i]));
        long lines = 0;
        const bool done = m_desk.waitUntil(
            seconds(args[1]),
            [&] {
                const QList<QByteArray> all = fileLines(path);
                // Told in the answer so that a later wait can go on from there. It is the length
                // of the whole file, not the place of the match: lines that already stand behind
                // the match are skipped by a wait that starts from this number.
                lines = long(all.size());
                // `after` is the index of the first line that is new to the caller: with LINES = 3
                // the search starts at all[3], the fourth line. When the file has no more than
                // LINES lines, the loop does not run and the wait goes on.
                for (long i = after; i < lines; ++i) {
                    for (const QByteArray &prefix : prefixes) {
                        if (all[i].startsWith(prefix))
                            return true;
                    }
                }
                return false;
            },
            20);
        return (done ? "ok " : "no ") + std::to_string(lines);
    });
}

// Pictures: the screenshots taken, and the face pictures they are compared with.
void Driver::addPictureCommands()
{
    add("size", 1, "size PNG", [this](const Args &args) {
        const QImage image = picture(args[1]);
        return "ok " + std::to_string(image.width()) + ' ' + std::to_string(image.height());
    });
    add("pixel", 3, "pixel PNG X Y", [this](const Args &args) {
        const Colour c = Shots::pixel(picture(args[1]), int(number(args[2])), int(number(args[3])));
        return "ok " + std::to_string(c.r) + ' ' + std::to_string(c.g) + ' ' + std::to_string(c.b);
    });
    add("near", 7, "near PNG X Y R G B RADIUS [X Y R G B RADIUS]...", [this](const Args &args) {
        // The name and PNG take two places and each group six, so two groups make 14 arguments and
        // (14 - 2) % 6 is 0. Without the check, an incomplete last group would be read past the
        // end of `args`.
        if ((args.size() - 2) % 6 != 0)
            throw BadCommand{"near takes groups of X Y R G B RADIUS"};
        const QImage image = picture(args[1]);
        std::vector<std::string> answers;
        for (std::size_t i = 2; i < args.size(); i += 6) {
            const Colour c{int(number(args[i + 2])), int(number(args[i + 3])),
                           int(number(args[i + 4]))};
            // One word for each group, in the order given. A "no" here says that the colour was
            // not found near that point; the command itself still answers "ok".
            answers.push_back(Shots::near(image, int(number(args[i])), int(number(args[i + 1])), c,
                                          int(number(args[i + 5])))
                                  ? "yes"
                                  : "no");
        }
        return "ok " + join(answers);
    });
    add("count", 5, "count PNG AREA R G B...", [this](const Args &args) {
        const QImage image = picture(args[1]);
        const Area a = area(args[2], image);
        return "ok " + std::to_string(Shots::count(image, a.x, a.y, a.w, a.h, colours(args, 3)));
    });
    add("dark", 5, "dark PNG X0 Y0 X1 Y1", [this](const Args &args) {
        const DarkPattern p =
            Shots::dark(picture(args[1]), int(number(args[2])), int(number(args[3])),
                        int(number(args[4])), int(number(args[5])));
        return "ok " + std::to_string(p.count) + ' ' + std::to_string(p.leftmost) + ' '
               + std::to_string(p.rightmost) + ' ' + std::to_string(p.checksum);
    });
    add("dark-bands", 2, "dark-bands PNG AREA", [this](const Args &args) {
        const QImage image = picture(args[1]);
        const Area a = area(args[2], image);
        std::vector<std::string> bands;
        // A band is one word such as "12-19", so the number of words after "ok" is the number of
        // bands.
        for (const auto &[from, to] : Shots::darkBands(image, a.x, a.y, a.w, a.h))
            bands.push_back(std::to_string(from) + '-' + std::to_string(to));
        return "ok " + join(bands);
    });
    add("picture-differ", 6,
        "picture-differ PNG PICTURE PX0 PY0 PX1 PY1 [except=PX0,PY0,PX1,PY1] [fuzz=PERCENT]",
        [this](const Args &args) -> std::string {
            const QImage shot = picture(args[1]);
            // Loaded from the file here and not through m_shots. A file that cannot be loaded is a
            // plain "no", whereas a missing screenshot makes picture() throw.
            QImage face(QString::fromStdString(args[2]));
            if (face.isNull())
                return "no cannot read " + args[2];
            // The same 32-bit format that capture() makes, so that a palette picture is compared
            // by its colours and not by its palette indices.
            face = face.convertToFormat(QImage::Format_RGB32);
            // A QRect made from two points includes both corners: from 10,20 to 19,29 it covers 10
            // by 10 pixels. except= is read the same way.
            const QRect within(QPoint(int(number(args[3])), int(number(args[4]))),
                               QPoint(int(number(args[5])), int(number(args[6]))));
            // Stays empty, covering no pixel, unless except= is given.
            QRect except;
            double fuzz = 0;
            for (std::size_t i = 7; i < args.size(); ++i) {
                if (args[i].rfind("except=", 0) == 0) {
                    int x0, y0, x1, y1;
                    char c1, c2, c3;
                    std::istringstream in(args[i].substr(7));
                    if (!(in >> x0 >> c1 >> y0 >> c2 >> x1 >> c3 >> y1))
                        throw BadCommand{"not a rectangle: '" + args[i] + "'"};
                    except = QRect(QPoint(x0, y0), QPoint(x1, y1));
                } else if (args[i].rfind("fuzz=", 0) == 0) {
                    // seconds() serves here as the parser for a decimal number, so "fuzz=2.5" is
                    // 2.5 percent.
                    fuzz = seconds(args[i].substr(5));
                } else {
                    throw BadCommand{"unknown picture-differ option: '" + args[i] + "'"};
                }
            }
            const PictureDifference d = Shots::pictureDiffers(shot, face, within, except, fuzz);
            // The third value is left out when `first` is empty, so a caller has to be ready for
            // two values.
            return "ok " + std::to_string(d.differing) + ' ' + std::to_string(d.compared)
                   + (d.first.empty() ? "" : ' ' + d.first);
        });
    add("text-profile", 2, "text-profile PNG AREA", [this](const Args &args) {
        const QImage image = picture(args[1]);
        const Area a = area(args[2], image);
        const auto [width, gap] = Shots::textProfile(image, a.x, a.y, a.w, a.h);
        return "ok " + std::to_string(width) + ' ' + std::to_string(gap);
    });
    add("digest", 2, "digest PNG AREA", [this](const Args &args) {
        const QImage image = picture(args[1]);
        const Area a = area(args[2], image);
        return "ok " + hex(Shots::digest(image, a.x, a.y, a.w, a.h));
    });
    add("differ", 3, "differ PNG_A PNG_B AREA", [this](const Args &args) {
        const QImage a = picture(args[1]), b = picture(args[2]);
        // Resolved against the first picture and used at the same place in both, so "all" means
        // the size of PNG_A.
        const Area r = area(args[3], a);
        return "ok " + std::to_string(Shots::differing(a, r.x, r.y, b, r.x, r.y, r.w, r.h));
    });
}

// An argument is KEY=VALUE, or "all" on its own. When a key is repeated the later value replaces
// the earlier one, except for "not", whose ids add up: "not=12,15" and "not=20" exclude three
// windows. An unknown key throws, so a misspelt criterion cannot silently widen the search.
WindowFilter Driver::filter(const Args &args, std::size_t from)
{
    WindowFilter f;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // The first '=' divides, so "name=a=b" looks for the name "a=b". Without one, find() gives
        // npos and substr(0, npos) is the whole argument, which makes "all" a key with an empty
        // value.
        const std::size_t equals = arg.find('=');
        const std::string key = arg.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
        if (key == "name")
            f.name = value;
        else if (key == "class")
            f.className = value;
        else if (key == "instance")
            f.instance = value;
        else if (key == "pid")
            f.pid = unsigned(number(value));
        else if (key == "all")
            f.viewableOnly = false;
        else if (key == "override")
            f.overrideRedirect = value == "yes";
        else if (key == "not") {
            // Empty pieces are passed over, so a list put together with a leading or doubled comma
            // works, and "not=" excludes nothing.
            std::istringstream ids(value);
            std::string id;
            while (std::getline(ids, id, ','))
                if (!id.empty())
                    f.excluded.insert(windowArg(id));
        } else
            throw BadCommand{"unknown window criterion: '" + arg + "'"};
    }
    return f;
}

// Throws when there is no picture, so the handlers can use the result without a check of their
// own; the harness then gets "error no picture at PATH".
QImage Driver::picture(const std::string &path)
{
    if (auto image = m_shots.get(QString::fromStdString(path)))
        return *image;
    throw BadCommand{"no picture at " + path};
}

// Copies the window's present pixels into a QImage of its own. Empty when they cannot be had,
// which shoot() reports at once and shootUntil() treats as a reason to try again.
std::optional<QImage> Driver::capture(xcb_window_t window)
{
    int width = 0, height = 0;
    const auto pixels = m_desk.image(window, width, height);
    if (!pixels)
        return std::nullopt;
    QImage image(width, height, QImage::Format_RGB32);
    // The source rows follow one another without gaps, so row 2 of a picture 416 wide starts at
    // element 832. The target address comes from scanLine(), which leaves the layout of its rows
    // to QImage. The product is taken in size_t so that it is not limited to the range of int.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels->data() + std::size_t(y) * std::size_t(width), width,
                    reinterpret_cast<uint32_t *>(image.scanLine(y)));
    return image;
}

// Saves where picture() will look for it and answers the size. shootUntil() uses the answer just
// to see whether the save worked, and tells its own detail in place of the size.
std::string Driver::keep(const std::string &path, const QImage &image)
{
    if (!m_shots.save(QString::fromStdString(path), image))
        return "no cannot write " + path;
    return "ok " + std::to_string(image.width()) + ' ' + std::to_string(image.height());
}

// Takes a single picture without waiting. When the window cannot be read nothing is saved, so an
// earlier picture at `path` stays and the caller has to heed the "no".
std::string Driver::shoot(xcb_window_t window, const std::string &path)
{
    const auto image = capture(window);
    if (!image)
        return "no window " + std::to_string(window) + " cannot be read (gone or not shown)";
    return keep(path, *image);
}

std::string Driver::shootUntil(xcb_window_t window, const std::string &path, double limit,
                               const std::function<bool(const QImage &)> &done,
                               const std::function<std::string()> &detail)
{
    // The last picture that could be taken, not the last attempt: if the window vanishes during
    // the wait, the picture from before is still saved and described.
    std::optional<QImage> last;
    const bool met = m_desk.waitUntil(
        limit,
        [&] {
            // A window that cannot be read is taken as "not yet", so the wait may begin before the
            // window is shown.
            if (auto image = capture(window))
                last = std::move(image);
            else
                return false;
            return done(*last);
        },
        50);
    if (!last)
        return "no window " + std::to_string(window) + " cannot be read (gone or not shown)";
    // Saved also when the time ran out, so a failed wait leaves the very picture that `detail`
    // speaks of. If the save fails, that becomes the answer even when `done` held, since the
    // harness would otherwise go on to a file that is not there.
    const std::string kept = keep(path, *last);
    if (kept.rfind("ok", 0) != 0)
        return kept;
    // Called after the wait because the callers' lambdas read variables that their predicates
    // update; an earlier call would tell the starting values.
    const std::string more = detail();
    return (met ? "ok" : "no") + (more.empty() ? "" : ' ' + more);
}

// Empty fields are kept, so a command can be given an empty argument: "a", two separators and "b"
// make three fields, the middle one empty. The last field has no separator behind it and is added
// after the loop, so even an empty line gives one field.
Args split(const std::string &line)
{
    Args fields;
    std::string field;
    for (char c : line) {
        if (c == '\x1f') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

} // namespace

// Handles one command at a time, giving one answer line for each input line, in order. Returns 0
// when the input ends, and 1 when the display cannot be opened or the connection breaks.
int main()
{
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "deskdriver: cannot open the display %s\n",
                     qgetenv("DISPLAY").constData());
        return 1;
    }
    int status = 0;
    {
        // The inner block ends the Driver, and m_desk with it, before xcb_disconnect() frees the
        // connection they work on.
        Driver driver(connection);
        std::string line;
        while (std::getline(std::cin, line)) {
            std::string answer;
            try {
                answer = line.empty() ? "error empty command" : driver.run(split(line));
            } catch (const BadCommand &bad) {
                // BadCommand is the one exception that becomes an answer; others are not caught
                // here and end the process.
                answer = "error " + bad.why;
            }
            // Flushed at once because output to a pipe is buffered: the harness would wait for an
            // answer still held here, while the driver waits for the next command.
            std::cout << answer << '\n' << std::flush;
            // Looked at once the answer is out, so the command during which the connection broke
            // still gets its line. Later commands would have no server to ask, so the loop ends.
            if (xcb_connection_has_error(connection)) {
                std::fprintf(stderr, "deskdriver: the connection to the display broke\n");
                status = 1;
                break;
            }
        }
    }
    xcb_disconnect(connection);
    return status;
}
