#!/usr/bin/perl
# settle.pl PAUSE MAX: settle.sh's `sleep PAUSE` in one process: PAUSE seconds, then until the
# programs under test (the processes below $MIVO_TEST_ROOT but for the tools named in
# $MIVO_SETTLE_TOOLS) have used no processor time and none of them was running at the end of
# each of two windows of 50 ms in a row, or until they have worked MAX seconds (the test's
# own wait decides then). MAX 0 skips the settling. Always succeeds once PAUSE has passed.
#
# Each look at /proc lists its processes but reads the state of those below the root and of
# the processes that were not there at the previous look only: a process seen outside the
# tree stays outside (a process changes parent only when its own ends, and then to the
# system's reaper), and a number freed and given again between two looks at most two seconds
# apart would take the system a round of all its process numbers.
# No module is loaded (strict and warnings were checked while writing it): each start costs
# the test a few milliseconds, not ten.
sub pause { select(undef, undef, undef, $_[0]) }

my ($pause, $max) = @ARGV;
$pause = 0 unless defined $pause && $pause =~ /^\d*\.?\d+$/;
$max = 30 unless defined $max && $max =~ /^\d*\.?\d+$/;
pause($pause) if $pause > 0;
exit 0 if $max == 0;

my $root = $ENV{MIVO_TEST_ROOT} || getppid();
my %tools = map { $_ => 1 } split ' ', ($ENV{MIVO_SETTLE_TOOLS} // '');
$tools{perl} = 1;    # this wait itself
my %outside;         # pid => 1: seen outside the tree at the previous look

# The previous look of any wait under the same root, kept in $MIVO_SETTLE_CACHE when it is at
# most two seconds old, spares this one reading the whole machine's processes again.
my $cache = $ENV{MIVO_SETTLE_CACHE};
if ($cache && open(my $c, '<', $cache)) {
  my $at = <$c>;
  if (defined $at && $at =~ /^(\d+) (\d+)$/ && $2 == $root && time - $1 <= 2) {
    while (my $p = <$c>) { chomp $p; $outside{$p} = 1; }
  }
  close $c;
}
sub keep {
  return unless $cache;
  my $tmp = "$cache.$$";
  open(my $c, '>', $tmp) or return;
  print $c time, " $root\n", map { "$_\n" } keys %outside;
  close $c;
  rename $tmp, $cache or unlink $tmp;
}

# The processor time (clock ticks) the programs under test have used so far and how many of
# them are running or waiting for the disk now.
sub look {
  opendir(my $d, '/proc') or return (0, 0);
  my @pids = grep { /^\d+$/ } readdir $d;
  closedir $d;
  my (%par, %tk, %busy, %name, %seen);
  for my $p (@pids) {
    $seen{$p} = 1;
    next if $outside{$p};
    open(my $f, '<', "/proc/$p/stat") or next;
    my $l = <$f>;
    close $f;
    next unless defined $l;
    my $o = index($l, '(');
    my $c = rindex($l, ')');
    next if $o < 0 || $c < 0;
    my @f = split ' ', substr($l, $c + 2);
    $name{$p} = substr($l, $o + 1, $c - $o - 1);
    $par{$p} = $f[1];
    $tk{$p} = $f[11] + $f[12];
    $busy{$p} = ($f[0] eq 'R' || $f[0] eq 'D') ? 1 : 0;
  }
  delete @outside{grep { !$seen{$_} } keys %outside};
  my %in = ($root => 1);
  my ($t, $r) = (0, 0);
  for my $p (keys %par) {
    my @chain;
    my $q = $p;
    while (!exists $in{$q}) {
      if ($q <= 1 || $outside{$q} || !exists $par{$q} || @chain > 64) { $in{$_} = 0 for @chain, $q; last; }
      push @chain, $q;
      $q = $par{$q};
    }
    my $inside = $in{$q};
    $in{$_} = $inside for @chain;
    if (!$inside) { $outside{$p} = 1 if $seen{$p}; next; }
    next if $p == $root || $tools{$name{$p}};
    $t += $tk{$p};
    $r += $busy{$p};
  }
  return ($t, $r);
}

my $end = time + $max;
my ($t0) = look();
my $quiet = 0;
while (1) {
  pause(0.05);
  my ($t1, $running) = look();
  # A process that came or went counts as work.
  if ($t1 == $t0 && $running == 0) {
    if (++$quiet >= 2) { keep(); exit 0; }
  } else {
    $quiet = 0;
  }
  $t0 = $t1;
  if (time >= $end) { keep(); exit 0; }
}
