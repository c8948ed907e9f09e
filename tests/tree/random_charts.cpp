#include "tree/random_charts.h"

#include <algorithm>
#include <numeric>

namespace q::test {
namespace {

int pick(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

BoxSpec sized(std::mt19937& rng) {
  BoxSpec b;
  b.w = pick(rng, 20, 120);
  b.h = pick(rng, 10, 60);
  b.sd = static_cast<uint16_t>(pick(rng, 0, 7));
  return b;
}

// Children point at parents through parentLink; spouses follow their
// partner. levelStep is +1 (descendants deeper) or -1 (hourglass rows).
std::vector<BoxSpec> descendants(std::mt19937& rng, const RandomChartOptions& o, bool hourglass) {
  std::vector<BoxSpec> v;
  std::vector<int> depth;
  BoxSpec root = sized(rng);
  v.push_back(root);
  depth.push_back(0);
  while (static_cast<int>(v.size()) < o.people) {
    int p = pick(rng, 0, static_cast<int>(v.size()) - 1);
    if (v[p].spouse >= 0 || depth[p] >= o.maxLevel) continue;
    BoxSpec c = sized(rng);
    c.parent = p;
    depth.push_back(depth[p] + 1);
    v.push_back(c);
    if (pick(rng, 0, 3) == 0 && static_cast<int>(v.size()) < o.people) {
      // A spouse box right after the person; sometimes named as spouseA.
      BoxSpec s = sized(rng);
      s.spouse = static_cast<int32_t>(v.size()) - 1;
      s.parent = o.tidy || pick(rng, 0, 1) ? p : -1;
      if (!o.tidy && pick(rng, 0, 1)) v.back().spouseA = static_cast<int32_t>(v.size());
      depth.push_back(depth[p] + 1);
      v.push_back(s);
    }
  }
  if (o.tidy) {
    // Level by level, children in the order of their parents.
    int n = static_cast<int>(v.size());
    std::vector<int> order{0}, where(n, -1);
    for (size_t h = 0; h < order.size(); ++h)
      for (int j = 0; j < n; ++j)
        if (v[j].parent == order[h]) order.push_back(j);
    std::vector<BoxSpec> listed;
    std::vector<int> listedDepth;
    for (size_t k = 0; k < order.size(); ++k) where[order[k]] = static_cast<int>(k);
    for (int i : order) {
      BoxSpec b = v[i];
      if (b.parent >= 0) b.parent = where[b.parent];
      if (b.spouse >= 0) b.spouse = where[b.spouse];
      listed.push_back(b);
      listedDepth.push_back(depth[i]);
    }
    v = listed;
    depth = listedDepth;
  }
  int M = *std::max_element(depth.begin(), depth.end());
  for (size_t i = 0; i < v.size(); ++i) {
    v[i].gen = static_cast<int16_t>(hourglass ? M - depth[i] : depth[i]);
    if (o.irregular && pick(rng, 0, 9) == 0) v[i].gen = static_cast<int16_t>(pick(rng, 0, M));
  }
  if (o.irregular && pick(rng, 0, 1)) {
    // Descendants listed before their ancestors.
    int n = static_cast<int>(v.size());
    std::vector<int> order(n), where(n);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    for (int i = 0; i < n; ++i) where[order[i]] = i;
    std::vector<BoxSpec> shuffled(n);
    for (int i = 0; i < n; ++i) {
      BoxSpec b = v[order[i]];
      for (int32_t* link : {&b.parent, &b.spouse, &b.spouseA})
        if (*link >= 0) *link = where[*link];
      shuffled[i] = b;
    }
    v = shuffled;
  }
  return v;
}

// Ancestors level by level: every box (or, with siblings, every run of
// brothers and sisters) may get a father and a mother one level up, each
// listed with their own brothers and sisters.
std::vector<BoxSpec> ancestors(std::mt19937& rng, const RandomChartOptions& o, bool siblings) {
  struct Local {
    BoxSpec box;
    int group;  // index of its run within the level
  };
  std::vector<std::vector<Local>> levels(1);
  auto runOf = [&](int16_t gen, int count, int32_t seq) {
    std::vector<Local>& l = levels[gen];
    int group = l.empty() ? 0 : l.back().group + 1;
    for (int k = 0; k < count; ++k) {
      BoxSpec b = sized(rng);
      b.gen = gen;
      b.seq = seq;
      l.push_back({b, group});
    }
  };
  runOf(0, siblings && !(o.tidy && o.maxLevel < 1) ? pick(rng, 1, 3) : 1, 1);
  int total = static_cast<int>(levels[0].size());
  // Parent links are kept as (level, position) until the list is assembled.
  std::vector<std::vector<std::pair<int, int>>> fatherAt(1), motherAt(1);
  fatherAt[0].assign(levels[0].size(), {-1, -1});
  motherAt[0].assign(levels[0].size(), {-1, -1});
  for (int L = 0; L < o.maxLevel && (total < o.people || o.tidy); ++L) {
    levels.emplace_back();
    fatherAt.emplace_back();
    motherAt.emplace_back();
    std::vector<Local>& cur = levels[L];
    for (size_t k = 0; k < cur.size() && (total < o.people || o.tidy);) {
      size_t end = k;
      while (end < cur.size() && cur[end].group == cur[k].group) ++end;
      // Tidy charts give parents to every run of brothers and sisters, since
      // boxes without parents do not move as one run.
      bool run = end - k > 1;
      if ((total < o.people && pick(rng, 0, 4) != 0) || (o.tidy && run)) {
        int16_t g = static_cast<int16_t>(L + 1);
        int32_t seq = cur[k].box.seq;
        int most = siblings && (!o.tidy || L + 1 < o.maxLevel) ? 3 : 1;
        int fpos = static_cast<int>(levels[g].size());
        runOf(g, pick(rng, 1, most), 2 * seq - 1);
        int mpos = -1;
        if (pick(rng, 0, 4) != 0) {
          mpos = static_cast<int>(levels[g].size());
          runOf(g, pick(rng, 1, most), 2 * seq);
        }
        fatherAt[g].resize(levels[g].size(), {-1, -1});
        motherAt[g].resize(levels[g].size(), {-1, -1});
        for (size_t j = k; j < end; ++j) {
          fatherAt[L][j] = {g, fpos};
          motherAt[L][j] = {mpos < 0 ? -1 : g, mpos};
        }
      }
      total = 0;
      for (auto& l : levels) total += static_cast<int>(l.size());
      k = end;
    }
  }
  std::vector<int> base(levels.size(), 0);
  for (size_t L = 1; L < levels.size(); ++L)
    base[L] = base[L - 1] + static_cast<int>(levels[L - 1].size());
  std::vector<BoxSpec> v;
  for (size_t L = 0; L < levels.size(); ++L)
    for (size_t k = 0; k < levels[L].size(); ++k) {
      BoxSpec b = levels[L][k].box;
      auto f = fatherAt[L][k], m = motherAt[L][k];
      b.father = f.first < 0 ? -1 : base[f.first] + f.second;
      b.mother = m.first < 0 ? -1 : base[m.first] + m.second;
      v.push_back(b);
    }
  if (o.irregular && v.size() > 4) {
    // Shared ancestors (pedigree collapse) and a shuffled list order.
    int n = static_cast<int>(v.size());
    for (int k = 0; k < 3; ++k) {
      int a = pick(rng, 0, n - 1), b = pick(rng, 0, n - 1);
      if (v[b].gen > v[a].gen && v[a].mother == -1) v[a].mother = b;
    }
    if (pick(rng, 0, 1)) {
      std::vector<int> order(n), where(n);
      std::iota(order.begin(), order.end(), 0);
      std::shuffle(order.begin(), order.end(), rng);
      for (int i = 0; i < n; ++i) where[order[i]] = i;
      std::vector<BoxSpec> shuffled(n);
      for (int i = 0; i < n; ++i) {
        BoxSpec b = v[order[i]];
        if (b.father >= 0) b.father = where[b.father];
        if (b.mother >= 0) b.mother = where[b.mother];
        shuffled[i] = b;
      }
      v = shuffled;
    }
  }
  return v;
}

}  // namespace

std::vector<BoxSpec> RandomChart(uint16_t kind, std::mt19937& rng, const RandomChartOptions& o) {
  if (kind == 1 || kind == 6) return descendants(rng, o, kind == 6);
  return ancestors(rng, o, kind == 7);
}

}  // namespace q::test
