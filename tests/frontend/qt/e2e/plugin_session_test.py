"""End to end: `vantrel` with the test plug-in beside it in a folder of their own, under Xvfb.
File > Load loads the demo; the plug-in, told so, calls every service of its table: it reads
hanoi's code and the registers, sets a breakpoint there, traces one instruction and asks for a
go; the program stops in hanoi, and the plug-in saw the notices load, start, stop, start, stop
in that order. At the exit the plug-in is ended."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from first_session_test import close_program  # noqa: E402
from xsession import check  # noqa: E402

LIBRARY = "librazeri.so"
HANOI = 0x1006B4


def read_log(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except OSError:
        return []


def calls(lines, index):
    """The fields after "call <index>" of each such line."""
    return [line.split()[2:] for line in lines if line.split()[:2] == ["call", str(index)]]


def run(args):
    with xsession.work_folder("vantrel-e2e-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        # The program and the plug-in in a folder of their own: the plug-in is looked for
        # beside the program only.
        program_dir = os.path.join(work, "program")
        os.makedirs(program_dir)
        program = os.path.join(program_dir, "vantrel")
        shutil.copy2(args.program, program)
        shutil.copy2(args.plugin, os.path.join(program_dir, LIBRARY))
        log = os.path.join(work, "plugin.log")
        with xsession.XSession(work) as x:
            x.launch(program, ["-XG"], cwd=run_dir, extra_env={"VANTREL_TEST_PLUGIN_LOG": log})
            dump = x.wait_dump(lambda d: d.window("Command Window") is not None, 90,
                               "the Command window")
            check(read_log(log) == [], "no notice before a load: %s" % read_log(log))
            left, top, width, height = dump.window("Command Window")["geometry"]
            x.click(left + width // 2, top + height // 2 + 70)
            x.wait_dump(lambda d: d.window("Command Window")["active"], 30,
                        "the Command window active")

            x.key("alt+f")
            x.key("l")
            x.wait_dialog("loadDialog", 30, "the load dialog with the keyboard")
            x.type_text("demo/demo.elf")
            x.key("Return")
            x.wait(lambda: "done" in read_log(log), 60, "the plug-in's last call")
            dump = x.wait_dump(
                lambda d: any(r.startswith("hanoi(disks=4") for r in d.window("Command Window")["rows"]),
                30, "the stop in hanoi")
            lines = read_log(log)

            notices = [int(line.split()[1]) for line in lines if line.startswith("notice ")]
            check(notices == [80, 4, 104, 4, 104], "the notices: %s\n%s" % (notices, lines))
            check(calls(lines, 7) == [["0", "%08x" % HANOI]], "hanoi's address: %s" % lines)
            check(calls(lines, 3)[0][:2] == ["0", "8"], "the code read: %s" % calls(lines, 3))
            check(calls(lines, 4) == [["0", "8"]], "the code written back: %s" % calls(lines, 4))
            registers = {fields[1]: fields for fields in calls(lines, 5)}
            check(registers["3"][0] == "0" and registers["261"][0] == "0",
                  "sp and PSW read: %s" % registers)
            check(registers["33"][0] == str(0x300), "register 33 refused: %s" % registers)
            check(calls(lines, 8) == [["0", "_hanoi", "4"]], "the symbol: %s" % calls(lines, 8))
            source = calls(lines, 13)[0]
            check(source[0] == "0" and source[1].upper().endswith("DEMO_MATH.C") and
                  source[2:] == ["hanoi", "11"], "hanoi's source line: %s" % source)
            for index in (0, 1, 21, 10, 11, 12, 14, 15, 16, 19, 20):
                results = [fields[0] for fields in calls(lines, index)]
                check(results and all(r == "0" for r in results),
                      "service %d: %s" % (index, results))
            for index in [17] + list(range(22, 43)):
                check(calls(lines, index) == [[str(0x1000)]], "service %d unsupported" % index)
            check(calls(lines, 2) == [["0", "1"]] and calls(lines, 18) == [["0", "0"]],
                  "the capability queries: %s %s" % (calls(lines, 2), calls(lines, 18)))
            # Stopped before the trace, stopped again at the breakpoint.
            check(calls(lines, 9) == [["0", "0"], ["0", "0"]], "is running: %s" % calls(lines, 9))
            pc_reads = [fields for fields in calls(lines, 5) if fields[1] == "32"]
            check(pc_reads[-1] == ["0", "32", "%08x" % HANOI], "the PC at the stop: %s" % pc_reads)

            close_program(x)
        lines = read_log(log)
        check(lines[-1] == "exit", "TipExit at the end: %s" % lines[-3:])
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run, "--plugin!"))
