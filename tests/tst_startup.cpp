#include "EditorFixture.h"
#include "GobalMod.h"
#include "Settings.h"

#include <QtTest>

class TstStartup : public QObject {
    Q_OBJECT
private slots:
    void emptyStoreGivesDefaults() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(CustCode, QString("00001"));
        QCOMPARE(w.MapFile, env.MapsDir() + "Utitle.jpg");
        QVERIFY(IsNewMap);
        QVERIFY(w.BackFile.isEmpty());
        QCOMPARE(w.picFore->BackColor(), 0);
        QCOMPARE(w.picBack->BackColor(), 16777215);
        QCOMPARE(w.Combo1[1]->currentText(), QString("보통"));
        QCOMPARE(w.Combo1[2]->currentText(), QString("9"));
        QCOMPARE(w.Combo1[0]->currentText(), QString("NanumGothicCoding"));
        QVERIFY(QFileInfo::exists(env.DbDir() + "00001.mdb"));
        QCOMPARE(w.windowTitle(), "Plandra - " + w.MapFile);
        QCOMPARE(GetSetting("환경설정", "Plandra"), QString("0"));
        run.Close();
        QCOMPARE(GetSetting("환경설정", "Plandra"), QString("1"));
        QCOMPARE(GetSetting("사용자", "MapVal"), env.MapsDir() + "Utitle.jpg");
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
