# Prints one line per case of a test result file, tab-separated:
# "passed NAME", "failed NAME WHY" or "skipped NAME WHY". The file is
# CTest's JUnit file (root <testsuite>) or GoogleTest's XML file (root
# <testsuites>). Prints "failed" for the whole file when it holds no case,
# or fewer cases than its header announces, or a case cut short.
#   awk -f ci/count_results.awk FILE
#
# CTest writes every element on lines of its own, the root's attributes on
# one line each, and escapes "<", "&" and quotes in text and attributes. A
# CTest case is "run" (passed), "fail", "disabled" or "notrun": notrun with
# the <skipped> message SKIP_REGULAR_EXPRESSION_MATCHED or SKIP_RETURN_CODE=N
# is a skip, any other (a missing executable or required file, a failed
# fixture) a failure. A GTEST_SKIP's reason is in the case's <system-out>:
# "FILE:LINE: Skipped", the message, then "[  SKIPPED ] NAME".
#
# GoogleTest writes one start tag a line; a failure's text is in CDATA
# sections, unescaped and over several lines, which are skipped here. A case
# is failed with a <failure> child, skipped with result="skipped" (the
# <skipped> message is "FILE:LINE", a newline and the reason) or
# status="notrun" (disabled), passed otherwise.
function attr(tag, key,    at, rest) {
    at = index(tag, " " key "=\"")
    if (!at) return ""
    rest = substr(tag, at + length(key) + 3)
    return substr(rest, 1, index(rest, "\"") - 1)
}
function unescape(s) {
    gsub(/&#x0[AaDd];|&#x09;|\t/, " ", s)
    gsub(/&lt;/, "<", s)
    gsub(/&gt;/, ">", s)
    gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "\047", s)
    gsub(/&amp;/, "\\&", s)
    gsub(/  +/, " ", s)
    sub(/^ /, "", s)
    sub(/ $/, "", s)
    return s
}
# The line without its CDATA sections, which may span lines.
function markup(line,    out, at) {
    out = ""
    while (line != "") {
        if (in_cdata) {
            at = index(line, "]]>")
            if (!at) return out
            line = substr(line, at + 3)
            in_cdata = 0
        } else {
            at = index(line, "<![CDATA[")
            if (!at) return out line
            out = out substr(line, 1, at - 1)
            line = substr(line, at + 9)
            in_cdata = 1
        }
    }
    return out
}
function begin_case(tag) {
    in_case = 1
    cases++
    name = attr(tag, "name")
    if (format == "gtest") name = attr(tag, "classname") "." name
    status = attr(tag, "status")
    result = attr(tag, "result")
    failure = skip = reason = last_output = ""
    has_failure = has_skip = in_output = in_reason = reason_done = 0
}
function end_case(    why) {
    in_case = 0
    name = unescape(name)
    if (format == "gtest") {
        if (has_failure) {
            why = failure
            sub(/&#x0A;.*/, "", why)
            print "failed\t" name "\tfailed at " unescape(why)
        } else if (result == "skipped") {
            why = skip
            if (index(why, "&#x0A;")) why = substr(why, index(why, "&#x0A;") + 6)
            else why = ""
            why = unescape(why)
            print "skipped\t" name "\t" (why != "" ? why : "(GTEST_SKIP without a message)")
        } else if (status == "notrun") {
            print "skipped\t" name "\tdisabled"
        } else {
            print "passed\t" name
        }
        return
    }
    if (status == "run") {
        print "passed\t" name
    } else if (status == "disabled") {
        print "skipped\t" name "\tdisabled in CTest"
    } else if (status == "notrun" && (skip == "SKIP_REGULAR_EXPRESSION_MATCHED" || skip ~ /^SKIP_RETURN_CODE=/)) {
        why = reason != "" ? reason : last_output != "" ? skip ": " last_output : skip
        print "skipped\t" name "\t" unescape(why)
    } else if (status == "notrun") {
        print "failed\t" name "\tnot run: " unescape(skip)
    } else {
        print "failed\t" name "\t" (failure != "" ? unescape(failure) : "failed; its output is above")
    }
}
# One line of the output of a CTest case, still escaped.
function output_line(line) {
    if (in_reason) {
        if (line ~ /^\[  SKIPPED \]/) {
            in_reason = 0
            reason_done = 1
        } else {
            reason = reason " " line
        }
    } else if (!reason_done && line ~ /: Skipped$/) {
        in_reason = 1
    }
    if (line ~ /[^ \t]/) last_output = line
}
{
    if (format == "ctest" && in_output) {
        at = index($0, "</system-out>")
        if (!at) { output_line($0); next }
        if (at > 1) output_line(substr($0, 1, at - 1))
        in_output = 0
        line = substr($0, at)
    } else {
        line = markup($0)
    }
}
format == "" && index(line, "<testsuite") {
    format = index(line, "<testsuites") ? "gtest" : "ctest"
}
format != "" && announced == "" && match(line, /(^|[ \t])tests="[0-9]+"/) {
    announced = substr(line, RSTART, RLENGTH)
    gsub(/[^0-9]/, "", announced)
}
index(line, "<testcase ") {
    begin_case(line)
    if (line ~ /\/>[ \t]*$/) end_case()
    next
}
in_case && index(line, "<failure") { has_failure = 1; failure = attr(line, "message") }
in_case && index(line, "<skipped") { has_skip = 1; skip = attr(line, "message") }
in_case && format == "ctest" && (at = index(line, "<system-out>")) {
    rest = substr(line, at + 12)
    at = index(rest, "</system-out>")
    if (at) {
        if (at > 1) output_line(substr(rest, 1, at - 1))
    } else {
        in_output = 1
        if (rest != "") output_line(rest)
    }
}
in_case && index(line, "</testcase>") { end_case() }
END {
    if (in_case) print "failed\t" unescape(name) "\tits record is cut short"
    if (!cases)
        print "failed\t(result file)\tit holds no case"
    else if (announced != "" && cases < announced + 0)
        print "failed\t(result file)\tit holds " cases " of the " announced " cases it announces"
}
