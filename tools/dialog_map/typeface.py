"""The labels' face: DejaVu Sans from Debian's fonts-dejavu-core, measured
through Pillow."""
from PIL import ImageFont

DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


class Typeface:
    def __init__(self, size, path=DEJAVU_SANS):
        self.font = ImageFont.truetype(path, size)
        ascent, descent = self.font.getmetrics()
        self.line_height = ascent + descent

    def width(self, text):
        return self.font.getlength(text)

    def ink_height(self, text):
        """How high the drawn glyphs of text reach, top of the highest to
        bottom of the lowest, in pixels."""
        left, top, right, bottom = self.font.getbbox(text)
        return bottom - top
