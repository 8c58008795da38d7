object Form1: TForm
  Left = 10
  Top = 20
  Width = 320
  Height = 240
  object Twirlix1: TTwirlix
    WdminCreate = 8
    DobwdCreate = -5
    DobygCreate = 0.10000000000000001
    DobsleepCreate = 30
    WdminClose = 8
    DobwdClose = 8
    DobygClose = 0.2
    DobsleepClose = 4294967295
    FileNamerastr = 'R''astr'#10'.rrr'
    FileNamesize = 'Size.sss'
  end
end
