/*
 * Turns a list of findings into the checker's printed result, as plain text, compiler-style lines,
 * JSON or SARIF. The constructor does the shared work: it filters, separates findings about the
 * checking machine from those about the content, sorts the latter and counts them. output then
 * picks a format, and lines, json and sarif only read the prepared lists. Severity words come from
 * one table, so the same finding can be named differently in each format.
 */
#include "checker/report.h"

#include "checker/checks.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

namespace Veloris {

namespace {

using Severity = Finding::Severity;

// The words for the severities, error, note, information, in each form: the default text's; the
// compilers' words, which editors' problem matchers (VS Code's $gcc, Vim's errorformat, Emacs'
// compilation mode) take for a finding's severity; JSON's; SARIF's levels.
enum class Words { Text, Gcc, Json, Sarif };

QString word(Severity severity, Words words)
{
    // Rows follow the order of Words and columns that of Severity, so reordering either enum
    // requires reordering the table. The same word can mean different things: a Note is "warning"
    // for Gcc but "note" for Json, while in Gcc "note" stands for information.
    static const char *const table[][3] = {
        {"ошибка", "замечание", "сведения"},
        {"error", "warning", "note"},
        {"error", "note", "information"},
        {"error", "warning", "note"},
    };
    return QString::fromUtf8(table[int(words)][int(severity)]);
}

QJsonValue numberOrNull(int value)
{
    return value > 0 ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

} // namespace

Report::Report(const QString &folderAsGiven, const QString &folderPath, Findings findings, Options options)
    : m_folder(folderAsGiven)
    , m_folderPath(folderPath)
    , m_options(options)
{
    for (Finding &finding : findings) {
        // The filter comes before the split and the counting, so with errorsOnly the notes count
        // is 0 and machine findings that are not errors disappear too.
        if (options.errorsOnly && finding.severity != Severity::Error)
            continue;
        (finding.aboutMachine() ? m_machine : m_findings).append(std::move(finding));
    }
    // Each file's findings together, in the order the files were checked, and by place within it.
    QHash<QString, int> order;
    for (const Finding &finding : std::as_const(m_findings))
        order.insert(finding.file, order.value(finding.file, int(order.size())));
    std::stable_sort(m_findings.begin(), m_findings.end(), [&](const Finding &a, const Finding &b) {
        const int fileA = order.value(a.file);
        const int fileB = order.value(b.file);
        if (fileA != fileB)
            return fileA < fileB;
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (const Finding &finding : std::as_const(m_findings)) {
        // Only content findings are counted; those about the machine and those of information
        // severity leave both totals alone.
        m_errors += finding.severity == Severity::Error;
        m_notes += finding.severity == Severity::Note;
    }
}

QString Report::path(const Finding &finding) const
{
    // Adds a slash only when the folder as given lacks one, so "content" and "content/" both lead
    // to "content/5.html".
    const QString prefix = m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/');
    return prefix + finding.file;
}

QStringList Report::lines(bool gccWords) const
{
    QStringList lines;
    for (const Finding &finding : m_findings) {
        QString line = path(finding) + QLatin1Char(':');
        // A finding with a place reads "content/5.html:12:3: ..."; without a line both numbers are
        // left out and the path is followed by the message.
        if (finding.line > 0)
            line += QStringLiteral("%1:%2:").arg(finding.line).arg(std::max(finding.column, 1));
        if (gccWords)
            lines.append(line + QLatin1Char(' ') + word(finding.severity, Words::Gcc) + QStringLiteral(": ") + finding.text
                         + QStringLiteral(" [") + finding.code + QLatin1Char(']'));
        else
            lines.append(line + QLatin1Char(' ') + word(finding.severity, Words::Text) + QStringLiteral(": ") + finding.text);
    }
    if (!m_machine.isEmpty()) {
        // Not against a file: what the checking machine lacks says nothing of the content.
        lines.append(QStringLiteral("О компьютере, на котором идёт проверка (не о пособии):"));
        for (const Finding &finding : m_machine)
            lines.append(QStringLiteral("  ") + finding.text
                         + (gccWords ? QStringLiteral(" [") + finding.code + QLatin1Char(']') : QString()));
    }
    return lines;
}

QString Report::summary() const
{
    return QStringLiteral("Итог: ошибок %1, замечаний %2%3.")
        .arg(m_errors)
        .arg(m_notes)
        .arg(m_errors > 0 ? QStringLiteral(": студент на них споткнётся") : QStringLiteral(": студенту ничто не помешает"));
}

QString Report::output() const
{
    switch (m_options.format) {
    case Format::Text:
    case Format::Gcc:
        // The newline is added by hand here, while the JSON formats get theirs from toJson, whose
        // indented form ends with one.
        return (lines(m_options.format == Format::Gcc) << summary()).join(QLatin1Char('\n')) + QLatin1Char('\n');
    case Format::Json:
        return json();
    case Format::Sarif:
        break;
    }
    return sarif();
}

QString Report::json() const
{
    QJsonArray findings;
    for (const Finding &finding : m_findings) {
        // "path" starts with the folder as the user gave it, while "file" is relative to the
        // folder. A finding without a line has null for both line and column, never 0.
        findings.append(QJsonObject{{QStringLiteral("path"), path(finding)},
                                    {QStringLiteral("file"), finding.file},
                                    {QStringLiteral("line"), numberOrNull(finding.line)},
                                    {QStringLiteral("column"), numberOrNull(finding.line > 0 ? std::max(finding.column, 1) : 0)},
                                    {QStringLiteral("severity"), word(finding.severity, Words::Json)},
                                    {QStringLiteral("code"), finding.code},
                                    {QStringLiteral("message"), finding.text}});
    }
    QJsonArray machine;
    for (const Finding &finding : m_machine) {
        machine.append(QJsonObject{{QStringLiteral("severity"), word(finding.severity, Words::Json)},
                                   {QStringLiteral("code"), finding.code},
                                   {QStringLiteral("message"), finding.text}});
    }
    const QJsonObject report{
        {QStringLiteral("folder"), m_folder},
        {QStringLiteral("findings"), findings},
        {QStringLiteral("machine"), machine},
        {QStringLiteral("summary"), QJsonObject{{QStringLiteral("errors"), m_errors},
                                                {QStringLiteral("notes"), m_notes},
                                                {QStringLiteral("exitStatus"), exitStatus()}}},
    };
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented));
}

QString Report::sarif() const
{
    const QString base = QStringLiteral("CONTENT");
    QJsonArray rules;
    QHash<QString, int> ruleIndex;
    for (const Checks::Check &check : Checks::all()) {
        // The size is read before the rule is appended, so it equals the index the rule is about
        // to get. Results refer to rules by that index, so the array must not be reordered
        // afterwards.
        ruleIndex.insert(QLatin1String(check.code), int(rules.size()));
        rules.append(QJsonObject{
            {QStringLiteral("id"), QLatin1String(check.code)},
            {QStringLiteral("shortDescription"), QJsonObject{{QStringLiteral("text"), QString::fromUtf8(check.summary)}}},
            {QStringLiteral("defaultConfiguration"), QJsonObject{{QStringLiteral("level"), word(check.severity, Words::Sarif)}}},
        });
    }
    QJsonArray results;
    for (const Finding &finding : m_findings) {
        // The URI is relative and names its base, which originalUriBaseIds below maps to the real
        // folder. Percent-encoding spares the slashes: "a b/5.html" becomes "a%20b/5.html".
        QJsonObject physical{{QStringLiteral("artifactLocation"),
                              QJsonObject{{QStringLiteral("uri"), QString::fromLatin1(QUrl::toPercentEncoding(finding.file, "/"))},
                                          {QStringLiteral("uriBaseId"), base}}}};
        if (finding.line > 0)
            physical.insert(QStringLiteral("region"), QJsonObject{{QStringLiteral("startLine"), finding.line},
                                                                  {QStringLiteral("startColumn"), std::max(finding.column, 1)}});
        QJsonObject result{{QStringLiteral("ruleId"), finding.code},
                           {QStringLiteral("level"), word(finding.severity, Words::Sarif)},
                           {QStringLiteral("message"), QJsonObject{{QStringLiteral("text"), finding.text}}},
                           {QStringLiteral("locations"), QJsonArray{QJsonObject{{QStringLiteral("physicalLocation"), physical}}}}};
        // A code absent from Checks::all() still gives a valid result, only without an index.
        if (ruleIndex.contains(finding.code))
            result.insert(QStringLiteral("ruleIndex"), ruleIndex.value(finding.code));
        results.append(result);
    }
    QJsonArray notifications;
    for (const Finding &finding : m_machine) {
        notifications.append(QJsonObject{{QStringLiteral("level"), word(finding.severity, Words::Sarif)},
                                         {QStringLiteral("message"), QJsonObject{{QStringLiteral("text"), finding.text}}},
                                         {QStringLiteral("descriptor"), QJsonObject{{QStringLiteral("id"), finding.code}}}});
    }
    // Errors in the content do not make the run itself a failure, so executionSuccessful stays
    // true and the outcome shows in exitCode. Machine findings are attached as notifications of
    // the run, not as results.
    QJsonObject invocation{{QStringLiteral("executionSuccessful"), true}, {QStringLiteral("exitCode"), exitStatus()}};
    if (!notifications.isEmpty())
        invocation.insert(QStringLiteral("toolExecutionNotifications"), notifications);
    // The closing slash matters: when a relative URI is resolved, whatever follows the base's last
    // slash is dropped, so without it the folder's own name would be lost.
    const QString folderUri = QUrl::fromLocalFile(m_folderPath + QLatin1Char('/')).toString(QUrl::FullyEncoded);
    const QJsonObject run{
        {QStringLiteral("tool"),
         QJsonObject{{QStringLiteral("driver"), QJsonObject{{QStringLiteral("name"), QStringLiteral("veloris-check")},
                                                            {QStringLiteral("version"), QCoreApplication::applicationVersion()},
                                                            {QStringLiteral("rules"), rules}}}}},
        {QStringLiteral("originalUriBaseIds"), QJsonObject{{base, QJsonObject{{QStringLiteral("uri"), folderUri}}}}},
        {QStringLiteral("columnKind"), QStringLiteral("utf16CodeUnits")},
        {QStringLiteral("invocations"), QJsonArray{invocation}},
        {QStringLiteral("results"), results},
    };
    const QJsonObject log{{QStringLiteral("$schema"), QStringLiteral("https://json.schemastore.org/sarif-2.1.0.json")},
                          {QStringLiteral("version"), QStringLiteral("2.1.0")},
                          {QStringLiteral("runs"), QJsonArray{run}}};
    return QString::fromUtf8(QJsonDocument(log).toJson(QJsonDocument::Indented));
}

QString Report::severityWord(Severity severity)
{
    return word(severity, Words::Text);
}

} // namespace Veloris
