"""TopoJSON decoding for the map pictures: arcs, polygons and shared-border meshes,
projected to equirectangular pixels (longitude -180 at x 0, latitude +90 at y 0).

A quantised topology stores every arc as integer deltas; the absolute position of
point k is translate + scale * (sum of deltas 0..k).  A polygon ring lists arc
indices; a negative index ~i means arc i walked backwards.  Consecutive arcs of a
ring share their joining point, so all but the first arc drop their first point.
"""
import json

import numpy as np


def load(path):
    """Reads a TopoJSON file; returns (topology dict, list of arcs as float64 (n, 2) lon/lat arrays)."""
    with open(path) as f:
        topo = json.load(f)
    sx, sy = topo["transform"]["scale"]
    tx, ty = topo["transform"]["translate"]
    arcs = []
    for arc in topo["arcs"]:
        q = np.cumsum(np.asarray(arc, dtype=np.int64), axis=0)
        arcs.append(np.column_stack((q[:, 0] * sx + tx, q[:, 1] * sy + ty)))
    return topo, arcs


def _arc(arcs, index):
    return arcs[index] if index >= 0 else arcs[~index][::-1]


def ring(arcs, indices):
    """Joins the arcs of one ring into a closed (n, 2) lon/lat array."""
    parts = [_arc(arcs, i) if k == 0 else _arc(arcs, i)[1:] for k, i in enumerate(indices)]
    return np.concatenate(parts, axis=0)


def polygons(geometry):
    """A Polygon or MultiPolygon geometry as a list of polygons, each a list of rings
    (lists of arc indices), the outer ring first."""
    if geometry["type"] == "Polygon":
        return [geometry["arcs"]]
    if geometry["type"] == "MultiPolygon":
        return geometry["arcs"]
    return []


def arc_owners(geometries):
    """{arc index: set of geometry numbers that use it} over the given geometries."""
    owners = {}
    for g, geometry in enumerate(geometries):
        for polygon in polygons(geometry):
            for rng in polygon:
                for i in rng:
                    owners.setdefault(i if i >= 0 else ~i, set()).add(g)
    return owners


# Shapes are unwrapped across the antimeridian, so every layer is drawn three times:
# shifted one map width left, in place and one map width right.
WRAP_COPIES = (-1, 0, 1)


def wrapped_group(name, path_data, width, style):
    """SVG text drawing one path (given the element id name) at the three wrap
    offsets, with the given presentation attributes."""
    body = '<path id="%s" d="%s" %s/>' % (name, path_data, style)
    uses = "".join('<use xlink:href="#%s" x="%d"/>' % (name, k * width)
                   for k in WRAP_COPIES if k != 0)
    return "<g>" + body + uses + "</g>"


def svg_document(width, height, body):
    """A complete SVG document of the given pixel size around body."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>' % (width, height, width, height, body))


def to_pixels(lonlat, width, height):
    """Equirectangular projection: lon -180..180 -> x 0..width, lat 90..-90 -> y 0..height."""
    x = (lonlat[:, 0] + 180.0) * (width / 360.0)
    y = (90.0 - lonlat[:, 1]) * (height / 180.0)
    return np.column_stack((x, y))


def svg_path(points, closed):
    """SVG path data for (n, 2) pixel points, with 2 decimals."""
    if len(points) == 0:
        return ""
    head = "M%.2f %.2f" % tuple(points[0])
    body = "".join("L%.2f %.2f" % (x, y) for x, y in points[1:])
    return head + body + ("Z" if closed else "")


def unwrap(lonlat):
    """Makes longitudes continuous (no step over 180 degrees), so that a shape cut at
    the antimeridian stays in one piece; it may then reach past +-180 and is drawn
    again shifted by 360 degrees (see WRAP_COPIES)."""
    lon = lonlat[:, 0].copy()
    step = np.diff(lon)
    step -= 360.0 * np.round(step / 360.0)
    lon[1:] = lon[0] + np.cumsum(step)
    return np.column_stack((lon, lonlat[:, 1]))


def polygon_path(arcs, geometry, width, height):
    """SVG path data (even-odd) of all rings of a geometry, in pixels, unwrapped.
    A ring that goes once around the pole (Antarctica) is closed below the map's
    bottom edge instead of straight across."""
    out = []
    for polygon in polygons(geometry):
        for rng in polygon:
            pts = unwrap(ring(arcs, rng))
            turn = pts[-1, 0] - pts[0, 0]
            if abs(turn) > 180.0:
                pole = -95.0 if pts[:, 1].mean() < 0 else 95.0
                pts = np.vstack((pts, [[pts[-1, 0], pole], [pts[0, 0], pole]]))
            out.append(svg_path(to_pixels(pts, width, height), True))
    return "".join(out)


def line_paths(arcs, indices, width, height):
    """SVG path data of the given arcs as open lines, in pixels.  Arcs that run along
    the map's outer frame (the cut at +-180 degrees, the south pole edge of Antarctica)
    are split there, so no outline is drawn along the map border."""
    out = []
    for i in indices:
        pts = arcs[i]
        on_frame = (np.abs(pts[:, 0]) > 179.99) | (pts[:, 1] < -89.9)
        # keep a segment only when not both of its ends lie on the frame
        keep = ~(on_frame[:-1] & on_frame[1:])
        start = None
        for k in range(len(keep) + 1):
            inside = k < len(keep) and keep[k]
            if inside and start is None:
                start = k
            elif not inside and start is not None:
                run = unwrap(pts[start:k + 1])
                out.append(svg_path(to_pixels(run, width, height), False))
                start = None
    return "".join(out)
