"""Draws the map: the screenshot's dialog on a white page, each label beside
it and a line from the label to a dot beside its control."""
from PIL import Image, ImageDraw

PAGE = (255, 255, 255)
INK = (20, 70, 160)


def draw(screenshot, layout, typeface, style):
    """The map as an RGB image; screenshot is the Pillow image of the desktop
    the dialog was on."""
    page = Image.new("RGB", (layout.width, layout.height), PAGE)
    dx, dy = layout.offset
    window = layout.dialog.moved(-dx, -dy)
    page.paste(screenshot.convert("RGB").crop(tuple(window)), (layout.dialog.left, layout.dialog.top))
    pen = ImageDraw.Draw(page)
    for label in layout.labels:
        for number, line in enumerate(label.lines):
            y = label.box.top + number * layout.line_height
            if label.on_left:
                pen.text((label.box.right, y), line, font=typeface.font, fill=INK, anchor="ra")
            else:
                pen.text((label.box.left, y), line, font=typeface.font, fill=INK, anchor="la")
        pen.line(label.leader, fill=INK, width=style.line_width, joint="curve")
        x, y = label.leader[-1]
        r = style.dot_radius
        pen.ellipse((x - r, y - r, x + r, y + r), fill=INK)
    return page
