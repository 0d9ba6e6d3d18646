# The pixels of a screenshot that pass a colour test (pixels.pl), sourced by the window tests'
# libraries: PICTURE CROP TEST as pixels.pl takes them.
PIXELS_PL="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/pixels.pl"
# pixel_share: their share of the crop's pixels (ImageMagick's -fx TEST -format %[fx:mean]).
pixel_share() { perl "$PIXELS_PL" "$@" | cut -d" " -f1; }
# pixel_count: their number.
pixel_count() { perl "$PIXELS_PL" "$@" | cut -d" " -f2; }
# pixel_box: their box within the crop, WxH+X+Y (0x0+W+H when none).
pixel_box() { perl "$PIXELS_PL" "$@" | cut -d" " -f3; }
# pixel_centre: "count column row", their number and their mean place within the crop.
pixel_centre() { perl "$PIXELS_PL" "$@" | cut -d" " -f2,4,5; }
# pixels_differ A B: the two pictures differ in a pixel or in size (ImageMagick's compare
# -metric AE not 0), judged on their pixels decoded, at a third of compare's processor time.
pixels_differ() {
  ! cmp -s <(convert "$1" -depth 8 -format "%w %h\n" -write info:- rgb:-) \
    <(convert "$2" -depth 8 -format "%w %h\n" -write info:- rgb:-)
}
