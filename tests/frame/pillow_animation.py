"""Pillow, a reader and writer of GIF and WebP independent of ours, for the
round-trip tests of the frame tool.

  read IN OUTDIR    every frame of IN, composed as a browser shows it, as
                    OUTDIR/NNN.png (RGB); prints the frame count, the loop
                    count ("none" without one) and each frame's duration
  write OUT MS IN...  the PNG pictures IN as an animated OUT (lossless for
                    WebP), each shown MS milliseconds
"""
import sys

from PIL import Image


def read(path, out_dir):
    picture = Image.open(path)
    loop = picture.info.get('loop', 'none')
    count = getattr(picture, 'n_frames', 1)
    durations = []
    for k in range(count):
        picture.seek(k)
        picture.convert('RGB').save('%s/%03d.png' % (out_dir, k))
        durations.append(str(picture.info.get('duration', 0)))
    print('frames', count)
    print('loop', loop)
    print('durations', ' '.join(durations))


def write(path, ms, inputs):
    pictures = [Image.open(p).convert('RGB') for p in inputs]
    pictures[0].save(path, save_all=True, append_images=pictures[1:], duration=ms, loop=0, lossless=True)


if __name__ == '__main__':
    if sys.argv[1] == 'read':
        read(sys.argv[2], sys.argv[3])
    else:
        write(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
