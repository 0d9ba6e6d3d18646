#!/usr/bin/perl
# pixels.pl PICTURE CROP TEST: the pixels of PICTURE's CROP (WxH+X+Y, as ImageMagick's -crop)
# that pass TEST, a colour test over r, g and b from 0 to 1 written as ImageMagick's -fx writes
# it ("(r>0.7&&g<0.6&&b>0.45)?1:0", "r==0&&g==1&&b==0"); prints one line:
#   share count WxH+X+Y cx cy
# their share of the crop's pixels (%.6g), their number, their box within the crop (0x0+W+H
# when none, as ImageMagick's %@) and their mean column and row within the crop (0 0 when
# none). The test is judged once per colour of the crop: a screenshot holds a few hundred
# colours where -fx judges every pixel (seconds of processor time a picture) and txt: writes a
# line for each.
my ($picture, $crop, $test) = @ARGV;
die "usage: pixels.pl PICTURE CROP TEST\n" unless defined $test;
# The test is an expression of the window tests' own scripts; anything beyond numbers, r, g, b
# and operators is refused rather than run.
die "pixels.pl: a colour test of r, g, b, numbers and operators: $test\n"
  unless $test =~ /^[rgb0-9.()<>=!&|?: +*\/-]+$/;
(my $code = $test) =~ s/\b([rgb])\b/\$$1/g;
my $judge = eval "sub { my (\$r, \$g, \$b) = \@_; ($code) ? 1 : 0 }" or die "pixels.pl: $test: $@";

open(my $in, '-|', 'convert', $picture, '-crop', $crop, '+repage', '-depth', '8', 'ppm:-')
  or die "pixels.pl: convert: $!\n";
binmode $in;
local $/;
my $ppm = <$in>;
close $in or die "pixels.pl: convert failed on $picture\n";
$ppm =~ s/^P6\s+(\d+)\s+(\d+)\s+(\d+)\s//s or die "pixels.pl: no picture from $picture\n";
my ($w, $h, $depth) = ($1, $2, $3);
die "pixels.pl: $depth levels, not 255\n" unless $depth == 255;
die "pixels.pl: short picture\n" if length($ppm) < 3 * $w * $h;

my %verdict;
my ($n, $sx, $sy, $x0, $y0, $x1, $y1) = (0, 0, 0, $w, $h, -1, -1);
my $i = 0;
for my $y (0 .. $h - 1) {
  for my $x (0 .. $w - 1) {
    my $c = substr($ppm, $i, 3);
    $i += 3;
    my $v = $verdict{$c} //= $judge->(map { $_ / 255 } unpack('C3', $c));
    next unless $v;
    $n++;
    $sx += $x;
    $sy += $y;
    $x0 = $x if $x < $x0;
    $x1 = $x if $x > $x1;
    $y0 = $y if $y < $y0;
    $y1 = $y if $y > $y1;
  }
}
my $box = $n ? sprintf("%dx%d+%d+%d", $x1 - $x0 + 1, $y1 - $y0 + 1, $x0, $y0) : "0x0+$w+$h";
printf "%.6g %d %s %s\n", $n / ($w * $h), $n, $box, $n ? sprintf("%.3f %.3f", $sx / $n, $sy / $n) : "0 0";
