"""Picture clean-up shared by the word pictures: lifting drawings off a white
paper background, removing scenery painted behind an animal, and fitting a
subject into the common square frame."""
from collections import deque

import numpy as np
from PIL import Image, ImageFilter

SIZE = 512
FILL = 0.88              # share of the square taken by the subject's longer side
ALPHA_SOLID = 24         # alpha from which a pixel counts as part of the subject

PAPER_NEAR = 14          # distance from white still read as paper
PAPER_FAR = 60           # distance from white from which a pixel is fully opaque
GAP_CLOSING = 5          # size of the filter that closes small gaps in outlines
BORDER_FADE = 6          # width of the fade for drawing parts cut by the frame


def _distance_from_white(rgb):
    return 255.0 - rgb.min(axis=2)


def _grow_within(seed, allowed):
    """Region of `allowed` pixels connected to `seed` (4-neighbourhood)."""
    region = seed & allowed
    while True:
        grown = region.copy()
        grown[1:, :] |= region[:-1, :]
        grown[:-1, :] |= region[1:, :]
        grown[:, 1:] |= region[:, :-1]
        grown[:, :-1] |= region[:, 1:]
        grown &= allowed
        if np.array_equal(grown, region):
            return region
        region = grown


def _border_mask(shape):
    mask = np.zeros(shape, bool)
    mask[0, :] = mask[-1, :] = mask[:, 0] = mask[:, -1] = True
    return mask


def _paper_region(distance):
    """Paper reachable from the frame without slipping through small gaps in the outlines."""
    ink = Image.fromarray(((distance > PAPER_FAR) * 255).astype(np.uint8))
    thick_ink = np.asarray(ink.filter(ImageFilter.MaxFilter(GAP_CLOSING))) > 0
    near_white = distance < PAPER_FAR
    outside = _grow_within(_border_mask(distance.shape), near_white & ~thick_ink)
    return _grow_within(outside, near_white)


def _border_fade(shape):
    h, w = shape
    ys = np.minimum(np.arange(h), np.arange(h)[::-1])[:, None]
    xs = np.minimum(np.arange(w), np.arange(w)[::-1])[None, :]
    return np.clip(np.minimum(ys, xs) / BORDER_FADE, 0.0, 1.0)


def remove_paper(image):
    """Turns the white paper around a drawing transparent, with a soft edge and no white fringe."""
    rgb = np.asarray(image.convert("RGB"), dtype=np.float64)
    distance = _distance_from_white(rgb)
    paper = _paper_region(distance)
    ramp = np.clip((distance - PAPER_NEAR) / (PAPER_FAR - PAPER_NEAR), 0.0, 1.0)
    alpha = np.where(paper, ramp, 1.0)
    alpha = np.asarray(Image.fromarray((alpha * 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(0.6)),
                       dtype=np.float64) / 255.0
    alpha = np.where(paper, alpha, 1.0) * _border_fade(alpha.shape)
    safe = np.maximum(alpha, 1e-3)[..., None]
    colour = np.clip((rgb - (1.0 - safe) * 255.0) / safe, 0, 255)
    rgba = np.dstack([colour, alpha * 255.0]).round().astype(np.uint8)
    return Image.fromarray(rgba, "RGBA")


SCENERY_SATURATION = 0.12   # least saturation of a scenery colour
THIN_STROKE = 5             # strokes narrower than this are not part of the animal


def _hue_mask(image, hues):
    """Pixels whose hue (degrees) lies in `hues` and that are not greyish, grown by one pixel."""
    hsv = np.asarray(image.convert("RGB").convert("HSV"), dtype=np.float64)
    hue, saturation = hsv[..., 0] * 360 / 255, hsv[..., 1] / 255
    mask = (hue >= hues[0]) & (hue <= hues[1]) & (saturation >= SCENERY_SATURATION)
    return np.asarray(Image.fromarray((mask * 255).astype(np.uint8)).filter(ImageFilter.MaxFilter(3))) > 0


def _largest_region(mask):
    """The largest 4-connected region of a mask."""
    labels = np.zeros(mask.shape, np.int32)
    height, width = mask.shape
    best_size, best_label, label = 0, 0, 0
    for y, x in zip(*np.nonzero(mask)):
        if labels[y, x]:
            continue
        label += 1
        labels[y, x] = label
        queue, size = deque([(y, x)]), 0
        while queue:
            cy, cx = queue.popleft()
            size += 1
            for ny, nx in ((cy + 1, cx), (cy - 1, cx), (cy, cx + 1), (cy, cx - 1)):
                if 0 <= ny < height and 0 <= nx < width and mask[ny, nx] and not labels[ny, nx]:
                    labels[ny, nx] = label
                    queue.append((ny, nx))
        if size > best_size:
            best_size, best_label = size, label
    return labels == best_label


def remove_scenery(image, hues):
    """Lifts a drawing off its paper and also removes the scenery of the given hue
    range behind it (the tree a koala clings to), with the thin outlines that drew
    that scenery: only the animal, the largest solid part left, is kept."""
    scenery = _hue_mask(image, hues)
    rgb = np.asarray(image.convert("RGB")).copy()
    rgb[scenery] = 255
    lifted = np.asarray(remove_paper(Image.fromarray(rgb))).copy()
    lifted[scenery, 3] = 0
    solid = Image.fromarray(((lifted[..., 3] >= 128) * 255).astype(np.uint8))
    opened = solid.filter(ImageFilter.MinFilter(THIN_STROKE)).filter(ImageFilter.MaxFilter(THIN_STROKE))
    animal = Image.fromarray((_largest_region(np.asarray(opened) > 0) * 255).astype(np.uint8))
    keep = np.asarray(animal.filter(ImageFilter.MaxFilter(THIN_STROKE + 2))) > 0
    lifted[~keep, 3] = 0
    return Image.fromarray(lifted, "RGBA")


def subject_box(image):
    alpha = np.asarray(image.getchannel("A"))
    ys, xs = np.nonzero(alpha >= ALPHA_SOLID)
    if len(xs) == 0:
        raise ValueError("picture has no visible subject")
    return xs.min(), ys.min(), xs.max() + 1, ys.max() + 1


def fit_to_frame(image):
    """Scales the subject so its longer side fills FILL of the square and centres it."""
    left, top, right, bottom = subject_box(image)
    subject = image.crop((left, top, right, bottom)).convert("RGBa")
    scale = FILL * SIZE / max(right - left, bottom - top)
    width = max(1, round((right - left) * scale))
    height = max(1, round((bottom - top) * scale))
    subject = subject.resize((width, height), Image.LANCZOS)
    if scale > 1.5:
        subject = subject.filter(ImageFilter.UnsharpMask(radius=1.6, percent=60, threshold=2))
    frame = Image.new("RGBa", (SIZE, SIZE), (0, 0, 0, 0))
    frame.paste(subject, ((SIZE - width) // 2, (SIZE - height) // 2))
    return frame.convert("RGBA")


def recolour(image, hues, hue=None, saturation=1.0, value=1.0, part=(0.0, 1.0)):
    """Gives the pixels of a hue range (degrees) a new hue and scales their saturation
    and value, so that a drawing shows its subject's true colours (a blackberry
    drawn bright blue made black-purple). `part` limits the change to a band of the
    height of the range's largest patch, from its top (0) to its bottom (1): the upper half of a
    turnip purple, the lower half white."""
    rgba = np.asarray(image.convert("RGBA"))
    hsv = np.asarray(image.convert("RGB").convert("HSV"), dtype=np.float64)
    mask = _hue_mask(image, hues) & (rgba[..., 3] >= ALPHA_SOLID)
    ys = np.nonzero(_largest_region(mask).any(axis=1))[0]
    if len(ys) == 0:
        raise ValueError(f"no pixels of hue {hues[0]}-{hues[1]} to recolour")
    top = ys.min() + part[0] * (ys.max() + 1 - ys.min())
    bottom = ys.min() + part[1] * (ys.max() + 1 - ys.min())
    rows = np.arange(mask.shape[0])[:, None]
    mask &= (rows >= top) & (rows < bottom)
    changed = hsv.copy()
    if hue is not None:
        changed[..., 0] = hue * 255 / 360
    changed[..., 1] = np.clip(changed[..., 1] * saturation, 0, 255)
    changed[..., 2] = np.clip(changed[..., 2] * value, 0, 255)
    rgb = np.asarray(Image.fromarray(changed.round().astype(np.uint8), "HSV").convert("RGB"))
    out = rgba.copy()
    out[mask, :3] = rgb[mask]
    return Image.fromarray(out, "RGBA")
