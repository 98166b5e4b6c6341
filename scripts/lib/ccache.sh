# The compiler cache's figures over one run: ccache_mark FILE before the builds, ccache_report
# FILE after them prints how many compilations the cache answered. Sourced by scripts/test.
ccache_mark() {
  command -v ccache >/dev/null || return 0
  ccache --print-stats >"$1" 2>/dev/null || true
}
ccache_report() {
  command -v ccache >/dev/null && [ -s "$1" ] || return 0
  ccache --print-stats 2>/dev/null | awk -v before="$1" '
    BEGIN { while ((getline line < before) > 0) { split(line, f, "\t"); was[f[1]] = f[2] } }
    { now[$1] = $2 }
    END {
      hits = now["direct_cache_hit"] + now["preprocessed_cache_hit"] \
             - was["direct_cache_hit"] - was["preprocessed_cache_hit"]
      misses = now["cache_miss"] - was["cache_miss"]
      total = hits + misses
      printf "ccache: %d of %d compilations answered from the cache (%.0f%% hit rate)\n", \
             hits, total, total ? 100 * hits / total : 0
    }'
}
