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

# What the previous look knew: the last process number the system gave then and the processes
# of the tree. A look reads those processes again and the ones numbered since (the system
# numbers new processes in turn); only without a previous look, or after more numbers than a
# look should read, does it read every process of the machine.
my ($last, %inside);
my $cache = $ENV{MIVO_SETTLE_CACHE};
if ($cache && open(my $c, '<', $cache)) {
  my $at = <$c>;
  # Kept by a wait under the same root at most two seconds ago (a number freed and given again
  # within two seconds would take the system a round of all its numbers).
  if (defined $at && $at =~ /^(\d+) (\d+) (\d+)$/ && $2 == $root && time - $1 <= 2) {
    $last = $3;
    while (my $p = <$c>) { chomp $p; $inside{$p} = 1 if $p =~ /^\d+$/; }
  }
  close $c;
}
sub keep {
  return unless $cache && defined $last;
  my $tmp = "$cache.$$";
  open(my $c, '>', $tmp) or return;
  print $c time, " $root $last\n", map { "$_\n" } keys %inside;
  close $c;
  rename $tmp, $cache or unlink $tmp;
}

sub last_number {
  open(my $f, '<', '/proc/sys/kernel/ns_last_pid') or return undef;
  my $n = <$f>;
  close $f;
  return defined $n && $n =~ /^(\d+)/ ? $1 : undef;
}
my $max_number = 32768;
if (open(my $f, '<', '/proc/sys/kernel/pid_max')) { ($max_number) = (<$f> // '') =~ /(\d+)/; $max_number ||= 32768; }

sub stat_of {
  open(my $f, '<', "/proc/$_[0]/stat") or return;
  my $l = <$f>;
  close $f;
  return unless defined $l;
  my $o = index($l, '(');
  my $c = rindex($l, ')');
  return if $o < 0 || $c < 0;
  my @f = split ' ', substr($l, $c + 2);
  return (substr($l, $o + 1, $c - $o - 1), $f[1], $f[11] + $f[12], ($f[0] eq 'R' || $f[0] eq 'D') ? 1 : 0);
}
# A number of the new ones may be a thread of a process: counted with its process only.
sub leads {
  open(my $f, '<', "/proc/$_[0]/status") or return 0;
  while (my $l = <$f>) { return $1 == $_[0] if $l =~ /^Tgid:\s*(\d+)/; }
  return 0;
}

# The processor time (clock ticks) the programs under test have used so far and how many of
# them are running or waiting for the disk now.
sub look {
  my $now = last_number();
  my (@new, @pids);
  my $all = 1;
  if (defined $now && defined $last) {
    my $span = $now >= $last ? $now - $last : $max_number - $last + $now;
    if ($span <= 4000) {
      $all = 0;
      @new = $now >= $last ? ($last + 1 .. $now) : ($last + 1 .. $max_number - 1, 1 .. $now);
    }
  }
  if ($all) {
    opendir(my $d, '/proc') or return (0, 0);
    @pids = grep { /^\d+$/ } readdir $d;
    closedir $d;
  } else {
    @pids = (keys(%inside), @new);
  }
  $last = $now;
  my (%par, %tk, %busy, %name);
  for my $p (@pids) {
    next if exists $par{$p};
    my ($n, $pp, $t, $b) = stat_of($p) or next;
    ($name{$p}, $par{$p}, $tk{$p}, $busy{$p}) = ($n, $pp, $t, $b);
  }
  my %in = ($root => 1);
  my $inside_of;
  $inside_of = sub {
    my ($q, $depth) = @_;
    return $in{$q} if exists $in{$q};
    return $in{$q} = 0 if $q <= 1 || !exists $par{$q} || $depth > 64;
    return $in{$q} = $inside_of->($par{$q}, $depth + 1);
  };
  my %was = %inside;
  %inside = ();
  my ($t, $r) = (0, 0);
  for my $p (keys %par) {
    next unless $inside_of->($p, 0);
    # A new number is a process of its own, not one of the threads of a process.
    next unless $all || $was{$p} || leads($p);
    $inside{$p} = 1;
    next if $p == $root || $tools{$name{$p}};
    $t += $tk{$p};
    $r += $busy{$p};
  }
  $inside{$root} = 1;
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
