"""End to end: the Window menu's Cascade and the re-applied layouts in `vantrel` under Xvfb with
a window manager, as a person meets them.

The session's copy of run/ saves the Code window as large as the client and the Register window
lower than its rows need. Cascade (Window > 重ねて表示) then steps every shown window down from
the client's corner by one title bar, the one in front last: each keeps its own size, the Code
window takes the client's size less its offset, the Register window grows to show its rows; the
minimised windows stay icons in the row inside the client.

Then the minimised windows through the layouts: with the Stack window restored by its key before
each, Ctrl+0 re-applies the running layout and Ctrl+1 user layout 1, and after each every window
the layout saves minimised is an icon again, in the row of icons inside the client; Window >
ｱｲｺﾝの整列 keeps them there. The Memo window restored from its icon then stands where its line
says, and the exit saves every minimised window's line with its restored rectangle, not an
icon's."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from first_session_test import PROJECT, close_program  # noqa: E402
from menus_session_test import menu, rect_of  # noqa: E402
from xsession import check  # noqa: E402

# The shipped lines the session's copy changes: the Code window (the one in front) as large as
# the client (the client's usable area is the "Client Window" line's 1270 x 844, the client 2
# more each way), the Register window 20 pixels high.
CODE_LINE = (b"Code Window=[0,0,760,540]", b"Code Window=[0,0,1272,846]")
REGISTER_LINE = (b"Register Window=[760,0,1272,250]", b"Register Window=[760,0,1272,20]")
LOW_REGISTER_HEIGHT = 20
# The rows the smallest window shows: the engine windows' and the lists' least.
LEAST_ROWS = 2


def section_lines(path, name):
    """The lines of one section of the project file: key -> the values behind "="."""
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    lines, section = {}, None
    for line in text.split("\r\n"):
        if line.startswith("%"):
            section = line
        elif section == name and "=" in line:
            key, values = line.split("=", 1)
            lines[key] = values
    return lines


def client_of(lines):
    """The client's size from a layout's "Client Window" line: its usable area, 2 more each way."""
    rect = rect_of(lines["Client Window"])
    return (rect[2] + 2, rect[3] + 2)


def shown(dump):
    return {w["key"]: w for w in dump.windows if w["state"] == "normal"}


def icons(dump):
    return {w["key"]: w for w in dump.windows if w["state"] == "minimised"}


def cascaded(dump):
    """True when every shown window's corner lies on the diagonal, one step apart from the
    next (the step being the first's from the corner)."""
    corners = sorted(w["geometry"][:2] for w in shown(dump).values())
    if len(corners) < 2 or any(x != y for x, y in corners):
        return False
    step = corners[1][0] - corners[0][0]
    return step > 0 and all(corner[0] == n * step for n, corner in enumerate(corners))


def saved_minimised(project):
    """The window lines the running layout saves minimised (show 1): key -> rectangle. The
    History window stays hidden (the program turns its feature off) and the inspector is not a
    fixed window."""
    lines = {}
    for key, values in section_lines(project, "%SYS").items():
        if not key.endswith("Window") or key in ("Frame Window", "Client Window",
                                                 "History Window", "Inspect Window"):
            continue
        show = int(values[values.index("]") + 2:].split(",")[0])
        if show == 1:
            lines[key] = rect_of(values)
    return lines


def icons_in_row(dump, keys, client, what):
    """Every window of `keys` an icon inside the client, none overlapping another: the row (or
    rows) of icons at the client's bottom."""
    width, height = client
    found = icons(dump)
    check(set(keys) <= set(found), "%s: the windows saved minimised are icons: %s minimised, "
          "expected %s\n%s" % (what, sorted(found), sorted(keys), dump.text))
    rects = [found[key]["geometry"] for key in keys]
    for key, (x, y, w, h) in zip(keys, rects):
        check(0 <= x and 0 <= y and x + w <= width and y + h <= height,
              "%s: the icon of %s at %s lies inside the client %s" % (what, key, (x, y, w, h),
                                                                       client))
        # An icon is a title bar, not the window's restored size.
        check(h < height // 4, "%s: %s is an icon, not %s high" % (what, key, h))
    for i, a in enumerate(rects):
        for b in rects[i + 1:]:
            apart = (a[0] + a[2] <= b[0] or b[0] + b[2] <= a[0] or a[1] + a[3] <= b[1] or
                     b[1] + b[3] <= a[1])
            check(apart, "%s: the icons %s and %s do not overlap" % (what, a, b))
    # The lowest icons stand on the client's bottom edge.
    check(max(y + h for _, y, _, h in rects) == height,
          "%s: the icons' row at the client's bottom (%d): %s" % (what, height, rects))


def layouts(args, work):
    run_dir = os.path.join(work, "run")
    xsession.copy_run_dir(args.run_dir, run_dir)
    project = os.path.join(run_dir, PROJECT)
    with open(project, "rb") as f:
        data = f.read()
    for old, new in (CODE_LINE, REGISTER_LINE):
        check(data.count(old) >= 1, "the shipped project file has %s" % old)
        # Only the running layout's line: the user layouts keep the shipped ones.
        data = data.replace(old, new, 1)
    with open(project, "wb") as f:
        f.write(data)
    minimised = saved_minimised(project)
    check({"Stack Window", "Memo Window"} <= set(minimised),
          "the running layout saves the Stack and Memo windows minimised: %s" % minimised)
    code_line = rect_of(section_lines(project, "%SYS")["Code Window"])
    code_size = (code_line[2] - code_line[0], code_line[3] - code_line[1])

    seen = []  # (what, dump) after each layout, checked once the client's size is known
    with xsession.XSession(os.path.join(work, "x")) as x:
        x.launch(args.program, ["-XG"], cwd=run_dir)
        before = x.wait_rest(lambda d: d.window("Command Window") is not None and
                             len(d.status["pc"]) == 8 and
                             shown(d).get("Code Window", {}).get("geometry", (0,) * 4)[2:] ==
                             code_size, 0.6, 90, "the windows as the project file places them")
        register = shown(before)["Register Window"]
        check(register["geometry"][3] <= LOW_REGISTER_HEIGHT + 10 and
              len(register["rows"]) < LEAST_ROWS,
              "the Register window starts too low for its rows: %s" % (register,))
        command_window = before.window("Command Window")["geometry"]
        click_at = (command_window[0] + command_window[2] // 2,
                    command_window[1] + command_window[3] // 2)

        menu(x, "w", "c", click_at)
        placed = {key: w["geometry"] for key, w in shown(before).items()}
        after = x.wait_rest(lambda d: {key: w["geometry"] for key, w in shown(d).items()} !=
                            placed, 0.6, 30, "the windows moved by Cascade")
        # User layout 3 saved now holds the client's usable area as Cascade found it.
        user3 = section_lines(project, "%USR3")
        menu(x, "w", "6", click_at)
        x.wait(lambda: section_lines(project, "%USR3") != user3, 30, "user layout 3 saved")
        client = client_of(section_lines(project, "%USR3"))

        # The layouts: each time the Stack window restored first, which the layout minimises.
        for keys, what in (("ctrl+0", "Ctrl+0"), ("ctrl+1", "Ctrl+1")):
            x.key("ctrl+alt+s")
            x.wait_dump(lambda d: "Stack Window" in shown(d), 30, "the Stack window restored")
            x.key(keys)
            dump = x.wait_rest(lambda d: set(minimised) <= set(icons(d)), 0.6, 30,
                               "the layout re-applied by " + what)
            check(not cascaded(dump), "%s: the windows back where the layout puts them" % what)
            seen.append((what, dump))
        menu(x, "w", "a", click_at)
        seen.append(("Arrange icons", x.wait_rest(lambda d: set(minimised) <= set(icons(d)),
                                                  0.6, 30, "the icons arranged")))

        # The Memo window restored from its icon stands where its line puts it.
        x.key("ctrl+alt+e")
        dump = x.wait_dump(lambda d: "Memo Window" in shown(d), 30, "the Memo window restored")
        left, top, right, bottom = minimised["Memo Window"]
        check(shown(dump)["Memo Window"]["geometry"] == (left, top, right - left, bottom - top),
              "the Memo window restored to its line's rectangle %s: %s"
              % (minimised["Memo Window"], shown(dump)["Memo Window"]["geometry"]))
        x.key("ctrl+alt+e")
        x.wait_dump(lambda d: "Memo Window" in icons(d), 30, "the Memo window minimised again")
        close_program(x)

    offset = shown(after)["Code Window"]["geometry"][0]
    check(code_size[0] <= client[0] and code_size[1] <= client[1] and
          offset + code_size[0] > client[0] and offset + code_size[1] > client[1],
          "the Code window %s fits the client %s but not at its cascade offset %d"
          % (code_size, client, offset))
    check_cascade(before, after, client)
    icons_in_row(after, sorted(set(minimised) & set(icons(before))), client, "Cascade")
    for what, dump in seen:
        icons_in_row(dump, sorted(minimised), client, what)

    # The client kept its size: no window or icon out of it gave it scroll bars.
    saved = section_lines(project, "%SYS")
    check(client_of(saved) == client, "the client at the exit %s as at the Cascade %s"
          % (client_of(saved), client))
    # Every window saved minimised keeps its restored rectangle in the saved file.
    for key, rect in minimised.items():
        values = saved[key]
        show = int(values[values.index("]") + 2:].split(",")[0])
        check(show == 1 and rect_of(values) == rect,
              "%s saved minimised with its restored rectangle %s: %s" % (key, rect, values))


def check_cascade(before, after, client):
    """Every window shown before is cascaded in its own size, but not past the client's edges;
    each shows its rows, the low Register window grown to them."""
    check(cascaded(after), "Cascade steps the windows down the diagonal, one step apart:\n%s"
          % after.text)
    check(set(shown(after)) == set(shown(before)),
          "Cascade places the windows that were shown: %s, before %s"
          % (sorted(shown(after)), sorted(shown(before))))
    for key, window in shown(after).items():
        left, top, width, height = window["geometry"]
        old_width, old_height = shown(before)[key]["geometry"][2:]
        check(width == min(old_width, client[0] - left),
              "Cascade: %s keeps its width %d but not past the client's %d at %d: %d"
              % (key, old_width, client[0], left, width))
        check(len(window["rows"]) >= LEAST_ROWS,
              "Cascade: %s shows at least %d rows: %s" % (key, LEAST_ROWS, window))
        if key != "Register Window":
            check(height == min(old_height, client[1] - top),
                  "Cascade: %s keeps its height %d but not past the client's %d at %d: %d"
                  % (key, old_height, client[1], top, height))
    check(shown(after)["Register Window"]["geometry"][3] > LOW_REGISTER_HEIGHT,
          "Cascade: the Register window grows to its rows")
    code = shown(after)["Code Window"]["geometry"]
    check(code[0] > 0 and code[0] + code[2] == client[0] and code[1] + code[3] == client[1],
          "Cascade: the Code window, in front, the client's size less its offset: %s in %s"
          % (code, client))


def run(args):
    with xsession.work_folder("vantrel-layouts-", args.keep) as work:
        os.mkdir(os.path.join(work, "x"))
        layouts(args, work)
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
