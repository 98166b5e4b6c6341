#!/usr/bin/perl
# Fails on a lambda written inside a co_await expression. GCC 12 destroys such a lambda twice,
# and with it what its captures own: a list handed to a worker this way was freed while the
# live page still showed it. Make the lambda a variable first, or pass a function and its
# arguments.
use strict;
use warnings;
use File::Find;

my $root = shift // '.';
my $found = 0;
find(sub {
    return unless /\.(?:cpp|h)$/;
    my $path = $File::Find::name;
    open my $fh, '<', $_ or die "$path: $!";
    my $code = do { local $/; <$fh> };
    # Comments go, their line breaks stay.
    $code =~ s{/\*.*?\*/}{ (my $c = $&) =~ tr/\n//cd; $c }gse;
    $code =~ s{//[^\n]*}{}g;
    while ($code =~ /\bco_await\b([^;]*)/g) {
        my ($start, $expression) = ($-[0], $1);
        next unless $expression =~ /\[[^\[\]]*\]\s*(?:\(|\{|mutable\b|->)/;
        my $line = 1 + (substr($code, 0, $start) =~ tr/\n//);
        print "$path:$line: a lambda inside a co_await expression\n";
        $found = 1;
    }
}, map { "$root/$_" } qw(src tests bench tools));
exit $found;
