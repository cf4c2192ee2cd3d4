"""The show's timeline as the program prints it (xmasdemo --list-scenes).

    import scene_list
    show = scene_list.read("build/xmasdemo", fps=60)
    for scene in show.scenes: print(scene.name, scene.position, scene.song_seconds)

The last scene is the end of the show (no layers).
"""
import subprocess
from dataclasses import dataclass

ROWS = 64  # rows per pattern: a song position is order * 64 + row


@dataclass
class Scene:
    index: int
    name: str
    order: int
    row: int
    position: int        # order * 64 + row
    song_seconds: float  # when the song reaches the start
    layers: list
    loader_steps: list
    curves: list
    afterimage_ms: list  # the calmer show's time constants of its layers


@dataclass
class Show:
    fps: int
    first_playback_frame: int  # frame index of the first playback frame in a capture
    warm_ups: list
    scenes: list


def _items(field):
    return [] if field == "-" else field.split(",")


def parse(text):
    """Show from the text of --list-scenes."""
    values, scenes, header = {}, [], None
    for line in text.splitlines():
        fields = line.split("\t")
        if header is None and fields[0] == "index":
            header = fields
        elif header is None:
            values[fields[0]] = fields[1]
        else:
            row = dict(zip(header, fields))
            order, r = (int(x) for x in row["start"].split("/"))
            scenes.append(Scene(int(row["index"]), row["name"], order, r, int(row["position"]),
                                float(row["song_seconds"]), _items(row["layers"]), _items(row["loader_steps"]),
                                [int(c) for c in _items(row["curves"])],
                                [float(a) for a in _items(row["afterimage_ms"])]))
    return Show(int(values["fps"]), int(values["first_playback_frame"]), _items(values["warm_ups"]), scenes)


def read(program, fps=60):
    """Runs `program --list-scenes --fps fps` and parses what it prints."""
    out = subprocess.run([program, "--list-scenes", "--fps", str(fps)], check=True, capture_output=True,
                         text=True).stdout
    return parse(out)
