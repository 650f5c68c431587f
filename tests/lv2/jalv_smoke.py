#!/usr/bin/env python3
"""The built LV2 bundle in a real LV2 host: jalv under a dummy JACK server of its own loads a factory
preset and plays noise, and what it plays back must be what the render tool makes of the same input
with the same preset through the VST3.

The JACK server and jalv are started here and ended by their process ids, whatever happens.
"""

import argparse
import array
import ctypes
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import wave

import jack

RATE = 48000
PERIOD = 256
LATENCY = 64
PLUGIN_URI = "https://velmor.com/plugins/devuru-vo"
# Envelope mode: the cutoff follows the input alone, so the sound does not depend on how long the
# host played before the noise (an LFO's phase would).
PRESET_NAME = "Envelope Classic"
PRESET_URI = PLUGIN_URI + "/presets/envelope-classic"
SILENT_PERIODS = 200  # about a second: the preset's glides are over and the instance sleeps
NOISE_PERIODS = 94    # about half a second of noise
# The render tool writes 24-bit files; jalv's output is compared at that resolution.
TOLERANCE = 1.5 / (1 << 23)


def noise_periods(seed):
    """Noise in whole periods, every sample exactly representable in a 24-bit file."""
    rng = random.Random(seed)
    return [[[rng.randrange(-(1 << 22), 1 << 22) for _ in range(PERIOD)] for _ in range(2)]
            for _ in range(NOISE_PERIODS)]


def write_wav24(path, channels):
    frames = bytearray()
    for left, right in zip(*channels):
        for value in (left, right):
            frames += (value & 0xFFFFFF).to_bytes(3, "little")
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(3)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


def read_wav24(path):
    with wave.open(path, "rb") as source:
        assert source.getsampwidth() == 3 and source.getnchannels() == 2, "unexpected render format"
        data = source.readframes(source.getnframes())
    values = [int.from_bytes(data[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, len(data), 3)]
    return [values[0::2], values[1::2]]


def float_block(ints):
    return array.array("f", (v / 8388608.0 for v in ints)).tobytes()


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def end_with_us():
    """Run in the child before it starts: should this script die without cleaning up, the child is
    killed (a JACK server waiting for dead clients does not answer SIGTERM)."""
    ctypes.CDLL(None, use_errno=True).prctl(1, 9)  # PR_SET_PDEATHSIG, SIGKILL


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


def play_through_jalv(bundle, work, noise, log):
    server = "velmor-lv2-smoke-%d" % os.getpid()
    lv2_dirs = [os.path.dirname(os.path.abspath(bundle)), vocabulary_dir()]
    env = dict(os.environ, JACK_DEFAULT_SERVER=server, JACK_NO_AUDIO_RESERVATION="1", JACK_NO_START_SERVER="1",
               HOME=work, LV2_PATH=":".join(lv2_dirs))
    jackd = jalv = None
    clients = []
    try:
        # Synchronous mode: the server waits for every client, so no period is ever skipped.
        jackd = subprocess.Popen(["jackd", "--no-realtime", "--sync", "--timeout", "5000", "-n", server,
                                  "-d", "dummy", "-r", str(RATE), "-p", str(PERIOD)],
                                 env=env, stdout=log, stderr=log, stdin=subprocess.DEVNULL, preexec_fn=end_with_us)

        def connect(name):
            client = jack.Client(name, no_start_server=True, servername=server)
            clients.append(client)
            return client

        # The client library reports every failed attempt; the log says enough when the server stays away.
        jack.set_error_function(lambda message: None)
        jack.set_info_function(lambda message: None)

        def server_up():
            try:
                connect("velmor-probe").close()
                clients.pop()
                return True
            except jack.JackError:
                return jackd.poll() is not None

        wait_for(server_up, 15, "the JACK server")
        if jackd.poll() is not None:
            raise RuntimeError("jackd exited (see the log)")

        # Line-buffered, so its console shows in the log at once (stdbuf becomes jalv: same process id).
        jalv = subprocess.Popen(["stdbuf", "-oL", "jalv", "-x", "-n", "velmor-jalv", PLUGIN_URI], env=env,
                                stdin=subprocess.PIPE, stdout=log, stderr=log, preexec_fn=end_with_us)
        player, recorder = connect("velmor-player"), connect("velmor-recorder")
        # Ours join the graph only once jalv is in it: a server in synchronous mode can stall for most
        # of a minute when our clients activate while jalv is still starting.
        wait_for(lambda: len(player.get_ports("velmor-jalv:audio_out")) == 2 or jalv.poll() is not None, 20,
                 "jalv's ports")
        if jalv.poll() is not None:
            raise RuntimeError("jalv exited (see the log)")
        outs = [player.outports.register("out_%d" % ch) for ch in (1, 2)]
        ins = [recorder.inports.register("in_%d" % ch) for ch in (1, 2)]

        blocks = [[float_block(channel) for channel in period] for period in noise]
        silence = bytes(4 * PERIOD)
        state = {"start": None, "go": False}
        recorded = {}

        @player.set_process_callback
        def play(frames):
            now = player.last_frame_time
            if state["go"] and state["start"] is None:
                state["start"] = now
            index = -1 if state["start"] is None else (now - state["start"]) // PERIOD
            for ch, port in enumerate(outs):
                port.get_buffer()[:] = blocks[index][ch] if 0 <= index < len(blocks) else silence

        @recorder.set_process_callback
        def record(frames):
            if state["start"] is not None:
                recorded[recorder.last_frame_time] = [bytes(port.get_buffer()) for port in ins]

        player.activate()
        recorder.activate()

        for ch in (1, 2):
            player.connect("velmor-player:out_%d" % ch, "velmor-jalv:audio_in_%d" % ch)
            recorder.connect("velmor-jalv:audio_out_%d" % ch, "velmor-recorder:in_%d" % ch)

        # As a user at jalv's console: list the presets (which loads their file), then pick one.
        jalv.stdin.write(("presets\npreset %s\n" % PRESET_URI).encode())
        jalv.stdin.flush()
        # jalv lists the controls when it has applied a preset.
        wait_for(lambda: controls_listed(log.name) >= 1 or jalv.poll() is not None, 20, "jalv to apply the preset")
        time.sleep(SILENT_PERIODS * PERIOD / RATE)
        state["go"] = True
        wait_for(lambda: len(recorded) >= len(blocks) + 2, 30, "the recording")

        for client in clients:
            client.deactivate()

        start = state["start"]
        out = [[], []]
        for i in range(len(blocks) + 1):
            chunk = recorded.get(start + i * PERIOD)
            if chunk is None:
                raise RuntimeError("period %d was not recorded" % i)
            for ch in range(2):
                out[ch].extend(array.array("f", chunk[ch]))
        return out
    finally:
        for client in clients:
            try:
                client.close()
            except jack.JackError:
                pass
        stop(jalv)
        stop(jackd)
        # A server that had to be killed leaves its shared memory behind; the name is ours alone.
        for leftover in os.listdir("/dev/shm") if os.path.isdir("/dev/shm") else []:
            if server in leftover:
                try:
                    os.remove(os.path.join("/dev/shm", leftover))
                except OSError:
                    pass


def controls_listed(log_path):
    with open(log_path, "rb") as log:
        return log.read().count(b"devuru_vo_range =")


def vocabulary_dir():
    prefix = subprocess.run(["pkg-config", "--variable=prefix", "lv2"], capture_output=True, text=True).stdout.strip()
    return os.path.join(prefix or "/usr", "lib", "lv2")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lv2", required=True, help="the built .lv2 bundle")
    parser.add_argument("--vst3", required=True, help="the built .vst3 bundle")
    parser.add_argument("--render", required=True, help="the render tool")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="velmor-jalv-")
    log_path = os.path.join(work, "hosts.log")
    try:
        noise = noise_periods(2024)
        silent = [[0] * (SILENT_PERIODS * PERIOD)] * 2
        flat = [[v for period in noise for v in period[ch]] for ch in range(2)]

        source = os.path.join(work, "noise.wav")
        rendered = os.path.join(work, "vst3.wav")
        write_wav24(source, [silent[ch] + flat[ch] for ch in range(2)])
        subprocess.run([args.render, "--plugin", args.vst3, "--preset", PRESET_NAME, "--block", str(PERIOD),
                        "-o", rendered, source], check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, HOME=work))
        reference = read_wav24(rendered)

        with open(log_path, "wb") as log:
            played = play_through_jalv(args.lv2, work, noise, log)

        length = len(flat[0]) - LATENCY
        offset = SILENT_PERIODS * PERIOD
        worst, loudest = 0.0, 0.0
        for ch in range(2):
            for k in range(length):
                expected = reference[ch][offset + k]
                worst = max(worst, abs(played[ch][k + LATENCY] - expected))
                loudest = max(loudest, abs(expected))

        print("jalv against the VST3 render: %d samples a channel, largest difference %.3g (signal peak %.3f)"
              % (length, worst, loudest))
        if loudest < 0.01:
            print("FAIL: the render is silent", file=sys.stderr)
            return 1
        if worst > TOLERANCE:
            print("FAIL: jalv's output differs from the VST3 render", file=sys.stderr)
            return 1
        return 0
    except Exception as error:  # the hosts' log says why
        print("FAIL: %s" % error, file=sys.stderr)
        if os.path.exists(log_path):
            with open(log_path, "rb") as log:
                sys.stderr.write(log.read().decode(errors="replace")[-4000:])
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
