// Strict mode's answers from the rules, put on the wizard's lists.
#include "ui/wizards/Header_CLWStrict.h"

#include "character/Class_RulesChoices.h"
#include "character/Class_VeskLists.h"
#include "platform/Header_CodePage.h"
#include "structures/Class_NwnData.h"

namespace vesk {

bool StrictRulesAvailable() {
    return CurrentRuleTables() != nullptr;
}

QStringList StrictClassNames(TNwnData& data, const TVeskLists& lists, const QStringList& names,
                             QStringList* notOffered) {
    TRuleTables* tables = CurrentRuleTables();
    if (!tables) return names;
    std::vector<int> ids;
    for (const QString& name : names)
        ids.push_back(lists.LookupInt("Classes", "class", FromQt(name), "value"));
    const std::vector<TClassChoice> choices = ClassChoices(*tables, ReadRulesHistory(data), ids);
    QStringList offered;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TClassChoice& c = choices[static_cast<std::size_t>(i)];
        if (c.Allowed)
            offered.push_back(names[i]);
        else if (notOffered)
            notOffered->push_back(names[i] + QStringLiteral(": ") + ToQt(c.Why));
    }
    return offered;
}

int StrictFeatItems(QListWidget* feats, TNwnData& data, const TVeskLists& lists, int level) {
    TRuleTables* tables = CurrentRuleTables();
    if (!tables || !feats) return 0;
    const TLevelChoices choices = LevelChoices(*tables, ReadRulesHistory(data), level);
    if (!choices.Known) return 0;
    int refused = 0;
    for (int i = 0; i < feats->count(); ++i) {
        QListWidgetItem* item = feats->item(i);
        const int feat = lists.LookupInt("Feats", "feat", i, "index");
        const TFeatChoice* choice = nullptr;
        for (const TFeatChoice& f : choices.Feats)
            if (f.Feat == feat) choice = &f;
        if (!choice || choice->Allowed) continue;
        ++refused;
        item->setToolTip(QStringLiteral("Not offered: ") + ToQt(choice->Why));
        if (item->checkState() == Qt::Checked) continue;
        item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    }
    return refused;
}

QStringList StrictSkillNames(TNwnData& data, const QStringList& names, int level,
                             int* pointsToSpend) {
    if (pointsToSpend) *pointsToSpend = -1;
    TRuleTables* tables = CurrentRuleTables();
    if (!tables) return names;
    const TLevelChoices choices = LevelChoices(*tables, ReadRulesHistory(data), level);
    if (!choices.Known) return names;
    if (pointsToSpend) *pointsToSpend = choices.SkillPoints;
    QStringList out = names;
    for (const TSkillChoice& s : choices.Skills) {
        if (s.Skill < 0 || s.Skill >= out.size()) continue;
        QString what;
        if (s.Cost == 0)
            what = QStringLiteral("not open to ") + ToQt(tables->ClassName(choices.Class));
        else if (s.Room < 0)
            what = s.Cost == 1 ? QStringLiteral("class skill") : QStringLiteral("cross-class");
        else if (s.Room == 0)
            what = QStringLiteral("at its maximum ") + QString::number(s.MaxRank);
        else
            what = (s.Cost == 1 ? QStringLiteral("class skill")
                                : QStringLiteral("cross-class, 2 points a rank")) +
                   QStringLiteral(", up to ") + QString::number(s.Room) +
                   (s.Room == 1 ? QStringLiteral(" more rank") : QStringLiteral(" more ranks"));
        out[s.Skill] += QStringLiteral(" (") + what + QStringLiteral(")");
    }
    return out;
}

} // namespace vesk
