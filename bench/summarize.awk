# Turns the records of bench/run-bench into the printed table and the key=value summary.
# Inputs, in this order: setup.kv (key=value words), runs.kv (one line per program run),
# callgrind.kv (one key=value a line). Variables: print_kv (1: the summary also goes to stdout),
# out (the results folder, where summary.kv is written).

function num(x) { return x != "" && x != "NA" }

function add(prog, metric, round, value) {
    if (!num(value)) return
    val[prog, metric, round] = value + 0
    has[prog, metric, round] = 1
}

# Statistics of one program's metric over the rounds: sets S_n, S_mean, S_sd, S_min, S_max.
function stats(prog, metric,    r, n, s, ss, v) {
    n = 0; s = 0; ss = 0; S_min = ""; S_max = ""
    for (r = 1; r <= rounds; r++) {
        if (!((prog, metric, r) in has)) continue
        v = val[prog, metric, r]; n++; s += v; ss += v * v
        if (S_min == "" || v < S_min) S_min = v
        if (S_max == "" || v > S_max) S_max = v
    }
    S_n = n
    S_mean = n ? s / n : 0
    S_sd = n > 1 ? sqrt((ss - s * s / n) / (n - 1) > 0 ? (ss - s * s / n) / (n - 1) : 0) : 0
    return n
}

# Per-round ratio a/b of a metric: sets R_n, R_mean, R_min, R_max.
function ratio(a, b, metric,    r, n, s, v) {
    n = 0; s = 0; R_min = ""; R_max = ""
    for (r = 1; r <= rounds; r++) {
        if (!((a, metric, r) in has) || !((b, metric, r) in has) || val[b, metric, r] == 0) continue
        v = val[a, metric, r] / val[b, metric, r]; n++; s += v
        if (R_min == "" || v < R_min) R_min = v
        if (R_max == "" || v > R_max) R_max = v
    }
    R_n = n
    R_mean = n ? s / n : 0
    return n
}

# Sorts v[1..n] in place (a handful of rounds).
function sortn(v, n,    i, j, t) {
    for (i = 2; i <= n; i++) {
        t = v[i]
        for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]
        v[j + 1] = t
    }
}

function mid(v, n) { return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }

# Median of one program's metric over the rounds: sets M_n, M_med, M_min, M_max.
function median(prog, metric,    r, n, v) {
    n = 0
    for (r = 1; r <= rounds; r++)
        if ((prog, metric, r) in has) v[++n] = val[prog, metric, r]
    M_n = n
    if (!n) return 0
    sortn(v, n)
    M_med = mid(v, n); M_min = v[1]; M_max = v[n]
    return n
}

# Median of the per-round ratios a/b, over the rounds where b is above zero: sets M_n, M_med,
# M_min, M_max, and Z_n, the rounds where b was zero.
function ratiomedian(a, b, metric,    r, n, v) {
    n = 0; Z_n = 0
    for (r = 1; r <= rounds; r++) {
        if (!((a, metric, r) in has) || !((b, metric, r) in has)) continue
        if (val[b, metric, r] <= 0) { Z_n++; continue }
        v[++n] = val[a, metric, r] / val[b, metric, r]
    }
    M_n = n
    if (!n) return 0
    sortn(v, n)
    M_med = mid(v, n); M_min = v[1]; M_max = v[n]
    return n
}

# Small costs (a minimized program's) keep three decimals.
function fm(x) { x += 0; return x < 1 ? sprintf("%.3f", x) : f(x) }

function fr(x) { x += 0; return x >= 100 ? sprintf("%.0f", x) : x >= 10 ? sprintf("%.1f", x) : sprintf("%.2f", x) }

function mcell(prog, metric) { return median(prog, metric) ? fm(M_med) : "-" }

function mrcell(a, b, metric) {
    if (!ratiomedian(a, b, metric)) return Z_n ? "- (limit: 0)" : "-"
    return M_n > 1 ? fr(M_med) " (" fr(M_min) "-" fr(M_max) ")" : fr(M_med)
}

function f(x) {
    x += 0
    if (x < 0) return "-" f(-x)
    if (x >= 100) return sprintf("%.0f", x)
    if (x >= 10) return sprintf("%.1f", x)
    return sprintf("%.2f", x)
}

function cell(prog, metric) {
    if (!stats(prog, metric)) return "-"
    return S_n > 1 ? f(S_mean) " ±" f(S_sd) : f(S_mean)
}

function rcell(a, b, metric) {
    if (!ratio(a, b, metric)) return "-"
    return R_n > 1 ? sprintf("%.2f (%.2f-%.2f)", R_mean, R_min, R_max) : sprintf("%.2f", R_mean)
}

function kv(key, value) { summary = summary key "=" value "\n" }

function kvstats(prog, metric) {
    if (!stats(prog, metric)) return
    kv(prog "_" metric "_mean", sprintf("%.4g", S_mean))
    kv(prog "_" metric "_sd", sprintf("%.4g", S_sd))
    kv(prog "_" metric "_min", sprintf("%.4g", S_min))
    kv(prog "_" metric "_max", sprintf("%.4g", S_max))
    kv(prog "_" metric "_n", S_n)
}

function kvratio(a, b, metric) {
    if (!ratio(a, b, metric)) return
    kv("ratio_" a "_" b "_" metric "_mean", sprintf("%.4g", R_mean))
    kv("ratio_" a "_" b "_" metric "_min", sprintf("%.4g", R_min))
    kv("ratio_" a "_" b "_" metric "_max", sprintf("%.4g", R_max))
}

function row(label, metric, ratiocell, goal) {
    printf "%-28s %-16s %-16s %-16s %-22s %s\n", label, cell("ours", metric), cell("xclock", metric),
        cell("bareqt", metric), ratiocell, goal
}

# Instruction counts: "301 k", "2.40 M".
function ir(x) {
    if (!num(x)) return "-"
    x += 0
    if (x >= 1e9) return sprintf("%.2f G", x / 1e9)
    if (x >= 1e6) return sprintf("%.2f M", x / 1e6)
    if (x >= 1e3) return sprintf("%.0f k", x / 1e3)
    return sprintf("%d", x)
}

FILENAME ~ /setup\.kv$/ {
    for (i = 1; i <= NF; i++) { split($i, p, "="); setup[p[1]] = substr($i, length(p[1]) + 2) }
    next
}

FILENAME ~ /runs\.kv$/ {
    delete rec
    for (i = 1; i <= NF; i++) { split($i, p, "="); rec[p[1]] = substr($i, length(p[1]) + 2) }
    prog = rec["prog"]; r = rec["round"] + 0
    if (r > rounds) rounds = r
    add(prog, "cpu", r, rec["cpu"])
    add(prog, "xcpu", r, rec["xcpu"])
    if (num(rec["cpu"]) && num(rec["xcpu"])) add(prog, "tot", r, rec["cpu"] + rec["xcpu"])
    add(prog, "wm", r, rec["wm"])
    add(prog, "wake", r, rec["wake"])
    add(prog, "csw", r, rec["csw"])
    if (num(rec["rss"])) add(prog, "rss", r, rec["rss"] / 1024)
    if (num(rec["anon"])) add(prog, "anon", r, rec["anon"] / 1024)
    if (num(rec["file"])) add(prog, "file", r, rec["file"] / 1024)
    add(prog, "map", r, rec["map"])
    add(prog, "frame", r, rec["frame"])
    add(prog, "hands", r, rec["hands"])
    if (num(rec["hands"]) && num(rec["frame"])) add(prog, "afterframe", r, rec["hands"] - rec["frame"])
    add(prog, "startcpu", r, rec["startcpu"])
    if (prog == "ours" && rec["rc"] != "0") badrc = badrc " round " r ": " rec["rc"]
    if (prog == "ours-scale2" && rec["rc"] != "0") badrc = badrc " round " r " at scale 2: " rec["rc"]
    if (prog ~ /-large$/ && rec["client"] != setup["large"]) offsize = offsize " " prog " " r ": " rec["client"]
    if (prog ~ /-minimized$/ && rec["state"] != "Iconic/Iconic") shown = shown " " prog " " r ": " rec["state"]
    # Wake-ups per thread, summed by thread name over the rounds.
    nt = split(rec["threads"], t, ",")
    for (i = 1; i <= nt; i++) {
        split(t[i], q, ":")
        if (!((prog, q[1]) in twake)) tnames[prog] = tnames[prog] SUBSEP q[1]
        twake[prog, q[1]] += q[2]
        tcount[prog, q[1]]++
    }
    truns[prog]++
    next
}

FILENAME ~ /callgrind\.kv$/ {
    split($0, p, "="); cg[p[1]] = substr($0, length(p[1]) + 2)
    next
}

END {
    printf "Clock benchmark: %d rounds of %s s measured after %s s of start-up, client %s, Xvfb %sx24 + openbox\n",
        rounds, setup["period"], setup["warmup"], setup["client"], setup["screen"]
    printf "%s CPUs, load average %s before, %s after (other work on the machine shows in the spread)\n",
        setup["cpus"], setup["load_before"], setup["load_after"]
    printf "clock: %s\n\n", setup["clock"]
    printf "%-28s %-16s %-16s %-16s %-22s %s\n", "figure (mean ±sd)", "ours", "xclock", "bare Qt", "ratio (min-max)", "goal"
    row("CPU, program (ms/s)", "cpu", "ours/xclock " rcell("ours", "xclock", "cpu"), "")
    row("CPU, X server (ms/s)", "xcpu", "ours/xclock " rcell("ours", "xclock", "xcpu"), "")
    row("CPU, program + X (ms/s)", "tot", "ours/xclock " rcell("ours", "xclock", "tot"), "ours/xclock <= 1.00")
    row("wake-ups (/s)", "wake", "ours/xclock " rcell("ours", "xclock", "wake"), "ours <= 2 /s")
    row("context switches (/s)", "csw", "ours/xclock " rcell("ours", "xclock", "csw"), "")
    row("resident memory (MB)", "rss", "ours/bare " rcell("ours", "bareqt", "rss"), "ours/bare <= 1.10")
    row("  of which anonymous (MB)", "anon", "ours/bare " rcell("ours", "bareqt", "anon"), "")
    row("  of which file-backed (MB)", "file", "ours/bare " rcell("ours", "bareqt", "file"), "")
    row("window mapped (ms)", "map", "ours/xclock " rcell("ours", "xclock", "map"), "")
    row("first frame (ms)", "frame", "ours/xclock " rcell("ours", "xclock", "frame"), "ours/xclock <= 1.00")
    row("hands drawn (ms)", "hands", "", "")
    row("hands after frame (ms)", "afterframe", "", "ours <= 1000 ms")
    row("start-up CPU (ms)", "startcpu", "ours/xclock " rcell("ours", "xclock", "startcpu"), "")
    row("window manager CPU (ms/s)", "wm", "", "")

    printf "\nWake-ups by thread (/s, mean of the rounds; xN: N threads of that name):\n"
    nprogs = split("ours xclock bareqt limit ours-a11y ours-scale2 ours-large limit-large xclock-large bareqt-large ours-minimized limit-minimized xclock-minimized bareqt-minimized", progs, " ")
    for (k = 1; k <= nprogs; k++) {
        prog = progs[k]
        if (!truns[prog]) continue
        line = ""
        nn = split(substr(tnames[prog], 2), names, SUBSEP)
        for (i = 1; i <= nn; i++) {
            c = tcount[prog, names[i]] / truns[prog]
            dn = names[i]; gsub(/_/, " ", dn)
            line = line sprintf("%s%s %.2f", (line == "" ? "" : ", "), dn (c > 1.01 ? sprintf(" x%.0f", c) : ""), twake[prog, names[i]] / truns[prog])
        }
        printf "  %-11s %s\n", prog, line
    }
    if (truns["limit"]) {
        printf "\nAgainst the limit (bench/limit: the face and the clock's six hand segments on XCB alone, sent in\n"
        printf "the clock's rectangles, nothing while minimized; median of the rounds, ratios: median of the rounds'\n"
        printf "ratios with their range):\n"
        printf "%-26s %-8s %-8s %-8s %-8s %-19s %-19s %s\n", "figure (median)", "limit", "ours", "xclock", "bare Qt",
            "ours/limit", "xclock/limit", "bare Qt/limit"
        split("cpu xcpu tot wake", lm, " ")
        split("CPU, program (ms/s)|CPU, X server (ms/s)|CPU, program + X (ms/s)|wake-ups (/s)", ll, "|")
        split("|-large|-minimized", sx, "|")
        split("at " setup["client"] "|at " setup["large"] "|minimized", sn, "|")
        for (k = 1; k <= 3; k++) {
            if (!truns["limit" sx[k]]) continue
            printf "%s:\n", sn[k]
            for (m = 1; m <= 4; m++) {
                printf "  %-24s %-8s %-8s %-8s %-8s %-19s %-19s %s\n", ll[m], mcell("limit" sx[k], lm[m]),
                    mcell("ours" sx[k], lm[m]), mcell("xclock" sx[k], lm[m]), mcell("bareqt" sx[k], lm[m]),
                    mrcell("ours" sx[k], "limit" sx[k], lm[m]), mrcell("xclock" sx[k], "limit" sx[k], lm[m]),
                    mrcell("bareqt" sx[k], "limit" sx[k], lm[m])
            }
        }
        # Instructions per tick at the clock's own size: for ours a plain tick (no date written).
        li = cg["limit_cg_tick_median"]; op = cg["ours_cg_plain_median"]; xt = cg["xclock_cg_tick_median"]
        if (num(li) && li + 0 > 0) {
            printf "instructions per tick (callgrind, median of ticks over the same seconds of a minute; ours: plain ticks):\n"
            printf "  %-24s %-8s %-8s %-8s %-8s %-19s %-19s %s\n", "at " setup["client"], ir(li), ir(op), ir(xt), "-",
                num(op) ? fr(op / li) : "-", num(xt) ? fr(xt / li) : "-", "-"
            if (num(op)) kv("ratio_cg_ours_limit_tick", sprintf("%.4g", op / li))
        }
        # The code those median ticks ran, in cache lines and pages (bench/code-lines).
        ll_ = cg["limit_cg_tick_lines"]; ol = cg["ours_cg_plain_lines"]; xl = cg["xclock_cg_tick_lines"]
        if (num(ll_) && ll_ + 0 > 0) {
            printf "code run by that tick (distinct 64-byte lines / 4 KiB pages; ours: plain ticks):\n"
            printf "  %-24s %-8s %-8s %-8s %-8s %-19s %-19s %s\n", "at " setup["client"],
                ll_ "/" cg["limit_cg_tick_pages"], num(ol) ? ol "/" cg["ours_cg_plain_pages"] : "-",
                num(xl) ? xl "/" cg["xclock_cg_tick_pages"] : "-", "-",
                num(ol) ? fr(ol / ll_) : "-", num(xl) ? fr(xl / ll_) : "-", "-"
        }
        if (offsize != "") printf "Note: runs not at %s:%s\n", setup["large"], offsize
        if (shown != "") printf "Note: runs not minimized from start to end of the period (before/after):%s\n", shown
    }
    if (truns["ours-a11y"]) {
        printf "\nWith a screen reader announced (ours-a11y: the same clock on a session bus whose accessibility bus\n"
        printf "has IsEnabled and ScreenReaderEnabled set, so Qt's accessibility bridge is on):\n"
        printf "%-28s %-16s %-16s %s\n", "figure (mean ±sd)", "ours", "ours-a11y", "ours-a11y/ours (min-max)"
        split("cpu xcpu tot wake rss startcpu frame", am, " ")
        split("CPU, program (ms/s)|CPU, X server (ms/s)|CPU, program + X (ms/s)|wake-ups (/s)|resident memory (MB)|start-up CPU (ms)|first frame (ms)", al, "|")
        for (m = 1; m <= 7; m++)
            printf "%-28s %-16s %-16s %s\n", al[m], cell("ours", am[m]), cell("ours-a11y", am[m]), rcell("ours-a11y", "ours", am[m])
    }
    if (truns["ours-scale2"]) {
        printf "\nAt scale 2 (ours-scale2: the same clock with QT_SCALE_FACTOR=2, client %s in the server's pixels,\n", setup["client_scale2"]
        printf "the face and hands drawn in as many device pixels):\n"
        printf "%-28s %-16s %-16s %s\n", "figure (mean ±sd)", "ours", "ours-scale2", "ours-scale2/ours (min-max)"
        split("cpu xcpu tot wake csw rss anon startcpu frame afterframe", sm, " ")
        split("CPU, program (ms/s)|CPU, X server (ms/s)|CPU, program + X (ms/s)|wake-ups (/s)|context switches (/s)|resident memory (MB)|  of which anonymous (MB)|start-up CPU (ms)|first frame (ms)|hands after frame (ms)", sl, "|")
        # The hands first come with the first tick, so that delay goes with where in the second each
        # run started: a ratio of two runs' delays says nothing.
        for (m = 1; m <= 10; m++)
            printf "%-28s %-16s %-16s %s\n", sl[m], cell("ours", sm[m]), cell("ours-scale2", sm[m]),
                sm[m] == "afterframe" ? "-" : rcell("ours-scale2", "ours", sm[m])
    }
    if (("ours-scale2_cg_plain_n" in cg) && ("ours_cg_plain_n" in cg)) {
        split("plain minute", ck, " ")
        split("instructions, plain tick|instructions, minute tick", cl, "|")
        for (m = 1; m <= 2; m++) {
            a = cg["ours_cg_" ck[m] "_median"]; b = cg["ours-scale2_cg_" ck[m] "_median"]
            printf "%-28s %-16s %-16s %s\n", cl[m], ir(a), ir(b), (num(a) && num(b) && a + 0 > 0) ? sprintf("%.2f", b / a) : "-"
            if (num(a) && num(b) && a + 0 > 0) kv("ratio_cg_scale2_" ck[m], sprintf("%.4g", b / a))
        }
    }
    # Plain ticks repainted through Qt's paint cycle because the backing store did not take them.
    split("ours ours-scale2", rp, " ")
    for (k = 1; k <= 2; k++)
        if ((rp[k] "_cg_plain_repainted" in cg) && cg[rp[k] "_cg_plain_repainted"] + 0 > 0)
            printf "Note: %s of the %s plain ticks of %s under callgrind went through Qt's paint cycle (HandsLayer::paintEvent)\n",
                cg[rp[k] "_cg_plain_repainted"], cg[rp[k] "_cg_plain_n"], rp[k]
    if (badrc != "") printf "\nNote: the clock did not exit with 0 on SIGTERM (%s)\n", substr(badrc, 2)

    if (("ours_cg_plain_n" in cg) || ("xclock_cg_tick_n" in cg)) {
        printf "\nInstructions (callgrind, Ir; one part per tick cycle: tick, repaint, flush, and any wake-up until the next tick)\n"
        printf "%-44s %-26s %-26s %s\n", "", "ours", "xclock", "ours/xclock"
        op = cg["ours_cg_plain_median"]; xt = cg["xclock_cg_tick_median"]; om = cg["ours_cg_minute_median"]
        c1 = num(op) ? sprintf("%s (%s-%s), %d", ir(op), ir(cg["ours_cg_plain_min"]), ir(cg["ours_cg_plain_max"]), cg["ours_cg_plain_n"]) : "-"
        c2 = num(xt) ? sprintf("%s (%s-%s), %d", ir(xt), ir(cg["xclock_cg_tick_min"]), ir(cg["xclock_cg_tick_max"]), cg["xclock_cg_tick_n"]) : "-"
        c3 = (num(op) && num(xt) && xt + 0 > 0) ? sprintf("%.2f", op / xt) : "-"
        printf "%-44s %-26s %-26s %s\n", "plain tick: median (min-max), ticks", c1, c2, c3
        c1 = num(om) ? sprintf("%s, %d", ir(om), cg["ours_cg_minute_n"]) : "- (none seen)"
        printf "%-44s %-26s %-26s %s\n", "minute tick (date written): median, ticks", c1, "-", ""
        if (num(op)) {
            avg = num(om) ? (59 * op + om) / 60 : op
            c1 = ir(avg) (num(om) ? "" : " (plain only)")
            c2 = num(xt) ? ir(xt) : "-"
            c3 = (num(xt) && xt + 0 > 0) ? sprintf("%.2f", avg / xt) : "-"
            printf "%-44s %-26s %-26s %s\n", "average tick (59 plain + 1 minute)", c1, c2, c3
            kv("ours_cg_average_tick", sprintf("%.0f", avg))
            if (num(xt) && xt + 0 > 0) kv("ratio_cg_average_tick", sprintf("%.4g", avg / xt))
        }
        c3 = (num(cg["ours_cg_startup"]) && num(cg["xclock_cg_startup"]) && cg["xclock_cg_startup"] + 0 > 0) ? sprintf("%.2f", cg["ours_cg_startup"] / cg["xclock_cg_startup"]) : "-"
        printf "%-44s %-26s %-26s %s\n", "start-up (until 2 s after the first frame)", ir(cg["ours_cg_startup"]), ir(cg["xclock_cg_startup"]), c3
        if (("ours_cg_rc" in cg) && cg["ours_cg_rc"] != "0")
            printf "Note: the clock under callgrind exited with %s on SIGTERM\n", cg["ours_cg_rc"]
    }

    printf "\nGoals (targets to optimise toward; this benchmark only reports them):\n"
    printf "  - CPU of the program plus the X server per second no more than xclock's: ratio <= 1.00\n"
    printf "  - the whole process wakes at most twice a second while idle (wake-ups counted per thread: an upper bound)\n"
    printf "  - resident memory within 10%% of the bare Qt window's: ratio <= 1.10\n"
    printf "  - first frame no later than xclock's: ratio <= 1.00\n"
    printf "  - hands drawn within one second after the first frame\n"

    for (k in setup) kv("setup_" k, setup[k])
    split("cpu xcpu tot wake csw rss anon file map frame hands afterframe startcpu wm", metrics, " ")
    for (k = 1; k <= nprogs; k++)
        for (m = 1; m <= 14; m++) kvstats(progs[k], metrics[m])
    for (m = 1; m <= 14; m++) kvratio("ours", "xclock", metrics[m])
    for (m = 1; m <= 14; m++) kvratio("ours-a11y", "ours", metrics[m])
    for (m = 1; m <= 14; m++) kvratio("ours-scale2", "ours", metrics[m])
    kvratio("ours", "bareqt", "rss")
    nsx = split("|-large|-minimized", sx, "|")
    split("cpu xcpu tot wake", lm, " ")
    for (k = 1; k <= nsx; k++)
        for (m = 1; m <= 4; m++) {
            split("limit ours xclock bareqt", lp, " ")
            for (i = 1; i <= 4; i++)
                if (median(lp[i] sx[k], lm[m])) kv(lp[i] sx[k] "_" lm[m] "_median", sprintf("%.4g", M_med))
            for (i = 2; i <= 4; i++)
                if (ratiomedian(lp[i] sx[k], "limit" sx[k], lm[m])) {
                    kv("ratio_" lp[i] sx[k] "_limit" sx[k] "_" lm[m] "_median", sprintf("%.4g", M_med))
                    kv("ratio_" lp[i] sx[k] "_limit" sx[k] "_" lm[m] "_min", sprintf("%.4g", M_min))
                    kv("ratio_" lp[i] sx[k] "_limit" sx[k] "_" lm[m] "_max", sprintf("%.4g", M_max))
                }
        }
    for (k in cg) kv(k, cg[k])
    printf "%s", summary > (out "/summary.kv")
    if (print_kv) printf "\n--- machine-readable (also in %s/summary.kv) ---\n%s", out, summary
    else printf "\nResults, raw records and profiles: %s (summary.kv: every figure as key=value)\n", out
}
