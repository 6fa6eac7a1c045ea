"""End to end: the frame of `vantrel` under Xvfb with a window manager, as a person meets it.

The frame's 編集 and 検索 items and the tool bar's buttons reach the active child window: in the
Command window 編集 > ﾍﾟｰｼﾞｺﾋﾟｰ puts its page on the clipboard and 貼り付け types the clipboard's
text at its prompt; in the Register window 検索 > 検索 opens the find dialog; the tool bar's ｳｫｯﾁ and ｲﾝｽﾍﾟｸﾄ buttons are greyed in the Command window and work in the
Code window showing source, as its own keys do. ﾌｧｲﾙ > 再ﾛｰﾄﾞ in the demo stopped in hanoi
refreshes the data windows and the code pane: the Local window no longer shows hanoi's
arguments and the PC row leaves hanoi.

Three starts and exits in a row in one folder, each from the project file the last exit wrote:
the frame opens at the place and in the size its record gives (the record holds the window's
outer rectangle, title bar and borders included), so the record and the frame's place on the
screen stay the same from start to start and the frame stays on the screen."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from code_session_test import ATTRIBUTE_PC_ROW, code, rows_with  # noqa: E402
from demo_session import activate_command_window, run_demo_session  # noqa: E402
from first_session_test import PROJECT, close_program  # noqa: E402
from list_windows_test import activate, type_in_command_window  # noqa: E402
from menus_session_test import rect_of, sys_lines  # noqa: E402
from xsession import check  # noqa: E402

WATCH, INSPECT = 422, 423

SCREEN = (1280, 1024)
CYCLES = 3


def window_geometry(x, window):
    """A window's inner rectangle on the screen, from xwininfo (xdotool counts a reparented
    window's offset in its frame twice)."""
    fields = {}
    for line in x.run_x(["xwininfo", "-id", window]).splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def frame_on_screen(x):
    """The frame's inner rectangle on the screen (left, top, width, height), as the window
    system has it: the window manager's title bar and borders lie around it. The frame is the
    largest of the program's visible windows titled VANTREL."""
    ids = x.run_x(["xdotool", "search", "--onlyvisible", "--pid", str(x.program.pid),
                   "--name", "^VANTREL$"], check=False).split()
    check(ids, "the frame's window on the screen")
    return max((window_geometry(x, window) for window in ids), key=lambda g: g[2] * g[3])


def start_and_exit(args, x, run_dir):
    """One start: waits for every window and the PC field, reads the frame's place on the screen,
    then exits through the close question. The frame's inner rectangle."""
    # The last start's dump is not read as this one's.
    if os.path.exists(x.dump_path):
        os.remove(x.dump_path)
    x.launch(args.program, ["-XG"], cwd=run_dir)
    x.wait_dump(lambda d: d.window("Command Window") is not None and len(d.status["pc"]) == 8,
                90, "the Command window and the PC")
    inner = frame_on_screen(x)
    close_program(x)
    return inner


def frame_starts(args, work):
    run_dir = os.path.join(work, "run")
    xsession.copy_run_dir(args.run_dir, run_dir)
    project = os.path.join(run_dir, PROJECT)
    shipped = rect_of(sys_lines(project)["Frame Window"])
    left, top, right, bottom = shipped
    # The shipped record lies on the screen and leaves room for a title bar above the screen's
    # bottom: a frame that grows by one at each start leaves it in the three starts.
    check(0 <= left < right <= SCREEN[0] and 0 <= top < bottom <= SCREEN[1] - 30,
          "the shipped frame record lies on the screen: %s" % shipped)
    records, places = [], []
    with xsession.XSession(os.path.join(work, "x")) as x:
        for cycle in range(CYCLES):
            places.append(start_and_exit(args, x, run_dir))
            records.append(rect_of(sys_lines(project)["Frame Window"]))
    for cycle, (record, inner) in enumerate(zip(records, places)):
        check(record == shipped, "start %d saved the frame record %s, it opened from %s"
              % (cycle + 1, record, shipped if cycle == 0 else records[cycle - 1]))
        # The window inside the record's outer rectangle, with a decoration around it.
        x0, y0, width, height = inner
        check(left <= x0 and top < y0 and x0 + width <= right and y0 + height <= bottom,
              "start %d: the frame's window %s lies inside its record %s"
              % (cycle + 1, inner, record))
    check(all(place == places[0] for place in places),
          "the frame's place on the screen in the three starts: %s" % places)


def open_items(dump):
    """The items of the one open popup: text without its key label -> enabled."""
    check(len(dump.menus) == 1, "one popup open: %s" % dump.menus)
    return {item["text"].split("\t")[0]: item["enabled"]
            for item in dump.menus[0]["items"] if not item["separator"]}


def choose(x, popup_key, item_text, enabled=True, key=None):
    """Opens a popup of the frame's menu bar by its access key, checks that the item is enabled
    (or greyed) and clicks it (in a popup without separators) or types its `key` (a greyed
    item's popup is closed with Escape); the dump that showed the popup."""
    # An access key that the program did not take opens nothing: it is sent again only while
    # the dump still shows no popup open.
    for _ in range(3):
        x.key("alt+" + popup_key)
        try:
            dump = x.wait_dump(lambda d: len(d.menus) == 1, 10, "the popup of Alt+" + popup_key)
            break
        except TimeoutError:
            continue
    else:
        dump = x.wait_dump(lambda d: len(d.menus) == 1, 1, "the popup of Alt+" + popup_key)
    items = open_items(dump)
    check(items.get(item_text) == enabled, "%s %s: %s" % (
        item_text, "enabled" if enabled else "greyed", items))
    if enabled and key:
        # A key the popup did not take leaves it open: only then is it sent again.
        for _ in range(3):
            x.key(key)
            try:
                x.wait_dump(lambda d: not d.menus, 5, "the popup closed")
                return dump
            except TimeoutError:
                continue
    elif enabled:
        # The items share the popup's height evenly.
        left, top, width, height = dump.menus[0]["geometry"]
        index = list(items).index(item_text)
        x.click(left + width // 2, top + (2 * index + 1) * height // (2 * len(items)))
    else:
        x.key("Escape")
    x.wait_dump(lambda d: not d.menus, 10, "the popup closed")
    return dump


def tool_button(dump, id_):
    buttons = [b for b in dump.bars["toolBar"]["buttons"] if b["id"] == id_]
    check(len(buttons) == 1 and buttons[0]["at"], "the tool bar's button %d shown: %s"
          % (id_, dump.bars["toolBar"]))
    return buttons[0]


def find_dialog_opens(x, what):
    x.wait_dialog("FindDialog", 30, "the find dialog of " + what)
    x.key("Escape")
    x.wait_dump(lambda d: not d.dialogs, 30, "the find dialog closed")
    # Keys typed before the window manager has given the frame the focus back go nowhere.
    x.wait_active("VANTREL", 30, "the frame active again")


def commands_reach_the_active_window(args, work):
    run_dir = os.path.join(work, "commands")
    xsession.copy_run_dir(args.run_dir, run_dir)
    with xsession.XSession(os.path.join(work, "commands-x")) as x:
        x.launch(args.program, ["-XG"], cwd=run_dir)
        x.wait_dump(lambda d: d.window("Command Window") is not None, 90, "the Command window")
        activate_command_window(x)
        type_in_command_window(x, "L demo/demo.elf", lambda rows: any("Complete" in r
                                                                       for r in rows))

        # The Command window: page copy, paste; the tool bar's watch and inspect greyed.
        dump = x.dump()
        page = "".join(row + "\r\n" for row in dump.window("Command Window")["rows"])
        for id_ in (WATCH, INSPECT):
            check(not tool_button(dump, id_)["enabled"],
                  "button %d greyed in the Command window" % id_)
        x.set_clipboard("nothing yet")
        choose(x, "e", "ﾍﾟｰｼﾞｺﾋﾟｰ(&C)")
        x.wait(lambda: x.clipboard() == page, 30, "the Command window's page on the clipboard")
        x.set_clipboard("? 20")
        choose(x, "e", "貼り付け(&P)")
        x.wait_dump(lambda d: d.window("Command Window")["rows"][-1] == ">? 20", 30,
                    "the pasted text at the prompt")
        x.key("Return")
        x.wait_dump(lambda d: "(int ) 20 (0x14)" in d.window("Command Window")["rows"], 30,
                    "the pasted command's answer")

        # A list window: find opens the find dialog, paste is greyed.
        activate(x, "Register Window", "r")
        choose(x, "e", "貼り付け(&P)", enabled=False)
        choose(x, "s", "検索(&F)..")
        find_dialog_opens(x, "the Register window")
        # On a busy machine the focus events around a dialog's end can leave the program taking
        # its frame for inactive (its keys still arrive, the window keys do not): a click into
        # the Command window makes it active again.
        activate_command_window(x)

        # The Code window showing source: the tool bar's watch button watches the word at the
        # code cursor or asks for one, as Ctrl+W does.
        dump = activate(x, "Code Window", "0")
        dump = x.wait_dump(lambda d: tool_button(d, WATCH)["enabled"] and
                           tool_button(d, INSPECT)["enabled"], 30,
                           "watch and inspect enabled in the Code window")
        watch_rows = dump.window("Watch Window")["rows"]
        x.click(*tool_button(dump, WATCH)["at"])
        dump = x.wait_dump(lambda d: any(g["name"] == "InsWatchString" for g in d.dialogs) or
                           d.window("Watch Window")["rows"] != watch_rows, 30,
                           "the watch button's watch or its question")
        if dump.dialogs:
            x.key("Escape")
            x.wait_dump(lambda d: not d.dialogs, 30, "the question closed")
        close_program(x)


def reload_refreshes_the_windows(args, work):
    run_dir = os.path.join(work, "reload")
    xsession.copy_run_dir(args.run_dir, run_dir)
    with xsession.XSession(os.path.join(work, "reload-x")) as x:
        dump = run_demo_session(x, args.program, run_dir)

        # Stopped, the engine back at its prompt (the load commands are greyed until then).
        def in_hanoi(d):
            return any("disks" in row for row in d.window("Local Window")["rows"]) and \
                rows_with(code(d), ATTRIBUTE_PC_ROW) and \
                d.window("Command Window")["rows"][-1] == ">"
        dump = x.wait_dump(in_hanoi, 30, "hanoi's arguments in the Local window, its PC row and "
                           "the prompt")
        hanoi_pc = dump.status["pc"]
        hanoi_rows = rows_with(code(dump), ATTRIBUTE_PC_ROW)
        choose(x, "f", "再ﾛｰﾄﾞ(&R)", key="r")

        def refreshed(d):
            return d.status["pc"] not in ("", hanoi_pc) and \
                not any("disks" in row for row in d.window("Local Window")["rows"]) and \
                rows_with(code(d), ATTRIBUTE_PC_ROW) != hanoi_rows
        x.wait_dump(refreshed, 60, "the windows refreshed after the reload")
        close_program(x)


def run(args):
    with xsession.work_folder("vantrel-frame-", args.keep) as work:
        os.mkdir(os.path.join(work, "x"))
        os.mkdir(os.path.join(work, "commands-x"))
        commands_reach_the_active_window(args, work)
        os.mkdir(os.path.join(work, "reload-x"))
        reload_refreshes_the_windows(args, work)
        frame_starts(args, work)
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
