"""One engine as a child process, spoken to line by line. Every read has a deadline;
an engine that hangs or dies is killed by its process id and started again."""
import os
import queue
import shlex
import signal
import subprocess
import threading
import time

EOF_LINE = None  # what the reader thread queues when the engine's output ends

# Lines an engine may print that answer nothing.
CHATTER = ("MESSAGE", "DEBUG", "ERROR", "UNKNOWN", "OK", "SUGGEST")
# Lines that may come before the answer to ABOUT.
SETTING_REPLIES = ("MESSAGE", "DEBUG", "ERROR", "OK")


class EngineDied(Exception):
    pass


class EngineTimeout(Exception):
    pass


class EngineProcess:
    def __init__(self, command, workdir, name):
        self.argv = shlex.split(command)
        # The engine runs in its own directory: a path like ./build/vostrel is meant
        # from where the runner was started. A bare name is still looked up in PATH.
        if self.argv and os.sep in self.argv[0]:
            self.argv[0] = os.path.abspath(self.argv[0])
        self.workdir = workdir
        self.name = name
        self.process = None
        self.lines = None
        self.kill_lock = threading.Lock()
        self.closed = False  # set when the run ends: no new process after that
        self.chatter = []  # what the engine printed besides its last answer

    def start(self):
        # A session of its own: Ctrl-C reaches the runner, which ends the engines itself.
        self.process = subprocess.Popen(
            self.argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            cwd=self.workdir, text=True, bufsize=1, start_new_session=True)
        self.lines = queue.Queue()
        reader = threading.Thread(target=self._read, args=(self.process.stdout, self.lines), daemon=True)
        reader.start()

    @staticmethod
    def _read(stream, lines):
        try:
            for line in stream:
                lines.put(line.rstrip("\r\n"))
        except (OSError, ValueError):
            pass
        lines.put(EOF_LINE)

    def is_running(self):
        process = self.process
        return process is not None and process.poll() is None

    def ensure_running(self):
        if not self.is_running():
            self.kill()
            with self.kill_lock:
                if self.closed:
                    raise EngineDied("%s: the run is ending" % self.name)
                self.start()

    def send(self, *lines):
        process = self.process  # the runner may kill the engine from another thread
        try:
            for line in lines:
                process.stdin.write(line + "\n")
            process.stdin.flush()
        except (OSError, ValueError, AttributeError):
            raise EngineDied("%s: cannot write" % self.name)

    def read_line(self, deadline):
        """The next line before the monotonic deadline."""
        wait = deadline - time.monotonic()
        try:
            line = self.lines.get(timeout=max(wait, 0.0))
        except queue.Empty:
            raise EngineTimeout("%s: no answer in time" % self.name)
        if line is EOF_LINE:
            self.lines.put(EOF_LINE)
            raise EngineDied("%s: output ended" % self.name)
        return line

    def read_answer(self, deadline):
        """The next line that is not chatter; the chatter before it is kept in self.chatter."""
        self.chatter = []
        while True:
            line = self.read_line(deadline)
            if line.strip() and not line.lstrip().upper().startswith(CHATTER):
                return line.strip()
            self.chatter.append(line)

    def read_ok(self, deadline):
        while self.read_line(deadline).strip().upper() != "OK":
            pass

    def sync(self, deadline):
        """Waits until the engine has handled everything sent so far: ABOUT gets one
        line back (its description, or UNKNOWN from an engine without it). An ERROR
        or OK line answers a setting sent before it (a rule the engine does not play)."""
        self.send("ABOUT")
        while self.read_line(deadline).lstrip().upper().startswith(SETTING_REPLIES):
            pass

    def drain(self):
        """Drops what the engine printed after its answer (late search reports)."""
        try:
            while True:
                line = self.lines.get_nowait()
                if line is EOF_LINE:
                    self.lines.put(EOF_LINE)
                    return
        except queue.Empty:
            pass

    def kill(self):
        # The worker and, on Ctrl-C, the main thread may both get here.
        with self.kill_lock:
            process, self.process = self.process, None
        if process is None:
            return
        if process.poll() is None:
            try:
                os.kill(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
        for stream in (process.stdin, process.stdout):
            try:
                stream.close()
            except OSError:
                pass

    def close(self):
        """Kills the engine for good (Ctrl-C): it is not started again."""
        with self.kill_lock:
            self.closed = True
        self.kill()

    def stop(self, grace=1.0):
        """END, a moment to leave on its own, then the kill."""
        process = self.process
        if process is not None and process.poll() is None:
            try:
                self.send("END")
                process.wait(timeout=grace)
            except (EngineDied, subprocess.TimeoutExpired):
                pass
        self.kill()
