#!/usr/bin/perl
# The processor time of one command and of every process it starts, orphans included (this
# process is their subreaper and reaps them all), split by the processes' names:
#   window_test_cpu.pl [-o OUT] COMMAND [ARGS...]
# prints "wall user+sys xserver programs tools" in seconds, and the command's exit status as
# its own. The whole comes from the reaped children's usage (getrusage), so it is exact; the X
# server's and the programs' shares from a look at /proc every 0.1 s (the last processor time
# seen of each process below this one), so that a program living less than 0.1 s counts
# among the tools. "tools" is the rest: the test scripts' shells, xdotool, sleep, awk,
# ImageMagick, the checkers. The names taken for tools are the settle wait's list plus the
# checkers' interpreters and CTest.
use strict;
use warnings;
use POSIX qw(:sys_wait_h);
use Time::HiRes qw(time sleep);

my $out;
if (@ARGV >= 2 && $ARGV[0] eq '-o') { shift; $out = shift; }
die "usage: window_test_cpu.pl [-o OUT] COMMAND [ARGS...]\n" unless @ARGV;

my %tools = map { $_ => 1 } qw(bash sh dash sleep xdotool awk mawk gawk cat grep sed timeout import
  convert compare identify xwininfo xprop xset xdpyinfo seq head tail tr cut date wc sort ls cp mv rm cmp
  diff env find stat mktemp tee xargs dirname basename readlink realpath chmod mkdir touch printf expr
  kill ps pgrep xrun.sh setpriv iconv perl python3 ctest time rs274 uniq od md5sum sha256sum file);
my $HZ = POSIX::sysconf(POSIX::_SC_CLK_TCK()) || 100;

# PR_SET_CHILD_SUBREAPER through prctl (x86-64 system call 157).
syscall(157, 36, 1, 0, 0, 0) == 0 or warn "window_test_cpu.pl: no subreaper ($!): orphans escape\n";

my $t0 = time;
my $child = fork // die "fork: $!";
if ($child == 0) { exec @ARGV or die "exec $ARGV[0]: $!\n"; }

my (%last, %name);    # pid => ticks last seen, name
sub look {
  opendir(my $d, '/proc') or return;
  my (%par, %tk, %nm);
  for my $p (readdir $d) {
    next unless $p =~ /^\d+$/;
    open(my $f, '<', "/proc/$p/stat") or next;
    my $l = <$f>;
    close $f;
    next unless defined $l;
    my $o = index($l, '(');
    my $c = rindex($l, ')');
    next if $o < 0 || $c < 0;
    my @f = split ' ', substr($l, $c + 2);
    $par{$p} = $f[1];
    $tk{$p} = $f[11] + $f[12];
    $nm{$p} = substr($l, $o + 1, $c - $o - 1);
  }
  closedir $d;
  for my $p (keys %par) {
    my $q = $p;
    my $n = 0;
    $q = $par{$q} // 0 while $n++ < 64 && $q > 1 && $q != $$;
    next unless $q == $$;
    my $key = "$p:$nm{$p}";
    $last{$key} = $tk{$p};
    $name{$key} = $nm{$p};
  }
}

my $status;
while (1) {
  my $w = waitpid(-1, WNOHANG);
  if ($w > 0) { $status = $? if $w == $child; next; }
  last if $w < 0;    # no child left
  look();
  sleep 0.1;
}
my $wall = time - $t0;
my (undef, undef, $cu, $cs) = times;
my ($xs, $prog) = (0, 0);
my %by;
for my $k (keys %last) {
  my $n = $name{$k};
  next if $tools{$n};
  my $s = $last{$k} / $HZ;
  if ($n =~ /^Xvfb/) { $xs += $s } else { $prog += $s; $by{$n} += $s }
}
my $total = $cu + $cs;
my $line = sprintf "%.1f %.1f %.1f %.1f %.1f", $wall, $total, $xs, $prog, $total - $xs - $prog;
my $detail = join ' ', map { sprintf "%s=%.1f", $_, $by{$_} } sort { $by{$b} <=> $by{$a} } keys %by;
if (defined $out) {
  open(my $o, '>>', $out) or die "$out: $!";
  print $o "$line $detail\n";
  close $o;
}
print STDERR "window_test_cpu: $line ($detail)\n";
exit(($status // 0) >> 8);
