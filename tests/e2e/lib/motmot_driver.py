"""Drives the game headless through a pipe, one driver command at a time: each
command is followed by an echo of a marker, so the answer ends where the marker
comes back. A command that fails ends the test with the driver's line."""
import os
import subprocess

END = "__end__"


class Game:
    def __init__(self, motmot, data_dir, *options, env=None):
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", **(env or {}))
        self.proc = subprocess.Popen(
            [motmot, "--headless", "--script", "-", "--data-dir", data_dir, *options],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)

    def run(self, command):
        """Sends one command and returns the lines it printed."""
        self.proc.stdin.write(command + "\necho " + END + "\n")
        self.proc.stdin.flush()
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError(f"the game ended during {command!r} (status {self.proc.wait()}): {lines}")
            line = line.rstrip("\n")
            if line == END:
                return lines
            if line.startswith("error:"):
                raise AssertionError(f"{command!r}: {line}")
            lines.append(line)

    def close(self):
        self.proc.stdin.close()
        return self.proc.wait(timeout=60)
