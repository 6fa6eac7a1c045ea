// I/O定義ファイル: V850E/MA1 評価ボード(シミュレーション・ボード)の周辺I/Oレジスタ
//
// 周辺I/O領域 FFFFF000H-FFFFFFFFH (物理アドレス空間のイメージ 03FFF000H-03FFFFFFH)。
// レジスタ名・アドレス・ビットはV850E/MA1ユーザーズ・マニュアル ハードウェア編による。
// "offset" のアドレスには環境ファイルの BASE_PIO (FFFFF000H) が加わる。

#ifndef Z850UZO1
#define UART_CHANNELS 0
#elif CPUID_0045
#define UART_CHANNELS 3      // V850E/MA1: UART0-UART2
#else
#define UART_CHANNELS 2
#endif
#define DMA_CHANNELS (1 << 2)

$PORT : "ポート" = {
  $PORT0 : "ポート0" = {
    P0 : "ポート0レジスタ" = {
      size byte;
      default 0x00;
      valid 0xFF, 0xFF;
      offset 0x400, 0x03FFF400;
    }, {
      value (7-0) "P0" = put : [%02x], get : [H];
      help = "出力ラッチの値(入力モードの端子は端子レベル)",
             "読み出しはイメージ 03FFF400H から行い、",
             "書き込みは両方のアドレスへ行う";
      flag (7) "P07" = 0 : "Low", 1 : "High";
      flag (6) "P06" = 0 : "Low", 1 : "High";
      flag (5) "P05" = 0 : "Low", 1 : "High";
      flag (4) "P04" = 0 : "Low", 1 : "High";
      flag (3-0) "P03-P00" = 0 : "全Low", 15 : "全High";
    };
    help = "ポート0: 8ビット入出力ポート",
           "P04-P07 は INTP/DMARQ と兼用";
    PM0 : "ポート0モード・レジスタ" = {
      size byte;
      default 0xFF;
      valid 0xFF, 0xFF;
      offset 0x420, 0x03FFF420;
    }, {
      value (7-0) "PM0" = put : [%02x], get : [H];
      flag : S (0) "PM00" = 0 : "出力", 1 : "入力";
      flag : S (1) "PM01" = 0 : "出力", 1 : "入力";
    };
    PMC0 : "ポート0モード・コントロール・レジスタ" = {
      size byte; default 0x00; valid 0xFF, 0xFF; address 0xFFFFF440;
    }, {
      flag (7-4) "PMC07-PMC04" = title : "0:ポート", "1:兼用機能",
                                 0 : "ポート", 15 : "INTP/DMARQ";
      flag (3-0) "PMC03-PMC00" = 0 : "ポート", 15 : "INTP";
    };
    PFC0 : "ポート0ファンクション・コントロール・レジスタ" = {
      size byte; default 0x00; valid 0xF0, 0xF0; offset 0x460;
    }, {
      flag : S (7-4) "PFC07-PFC04" = 0 : "INTP", 15 : "DMARQ";
    };
  };
  $PORT1 : "ポート1" = {
    P1 : "ポート1レジスタ" = {
      size byte; default 0x00; valid 0x0F, 0x0F; offset 0x402;
    }, {
      value (3-0) "P1" = put : [%x], get : [H:0-3];
    };
    PM1 : "ポート1モード・レジスタ" = {
      size byte; default 0x0F; valid 0x0F, 0x0F; offset 0x422;
    }, {
      value (3-0) "PM1" = put : [%x], get : [H:0-3];
    };
  };
  $PORT4 : "ポート4" = {
    P4 : "ポート4レジスタ" = {
      size byte; default 0x00; valid 0x3F, 0x3F; offset 0x408;
    }, {
      value (5-0) "P4" = put : [%02x], get : [H:0-5];
    };
    PM4 : "ポート4モード・レジスタ" = {
      size byte; default 0x3F; valid 0x3F, 0x3F; offset 0x428;
    }, {
      value (5-0) "PM4" = put : [%02x], get : [H:0-5];
    };
    PFC4 : "ポート4ファンクション・コントロール・レジスタ" = {
      size byte; default 0x00; valid 0x3F, 0x3F; offset 0x468;
    }, {
      flag (5-3) "PFC45-PFC43" = 0 : "CSI1", 7 : "UART1";
      flag (2-0) "PFC42-PFC40" = 0 : "CSI0", 7 : "UART0";
    };
  };
};

$INTC : "割り込みコントローラ" = {
  $INTC_MASK : "割り込みマスク・レジスタ" = {
    IMR0 : "割り込みマスク・レジスタ0" = {
      size word; default 0xFFFF; valid 0xFFFF, 0xFFFF; offset 0x100;
    }, {
      value (15-0) "IMR0" = put : [%04x], get : [H];
      help = "各ビットは割り込み0-15の xxICn の MK ビットと同じ",
             "(1:マスク、0:許可)";
      flag (0) "OVMK0" = 0 : "許可", 1 : "マスク";
      flag (1) "OVMK1" = 0 : "許可", 1 : "マスク";
      flag (2) "OVMK2" = 0 : "許可", 1 : "マスク";
      flag (3) "OVMK3" = 0 : "許可", 1 : "マスク";
      flag (15-4) "PMK11-PMK0" = 0 : "全て許可", 4095 : "全てマスク";
    };
    IMR1 : "割り込みマスク・レジスタ1" = {
      size word; default 0xFFFF; valid 0xFFFF, 0xFFFF; offset 0x102;
    }, {
      value (15-0) "IMR1" = put : [%04x], get : [H];
    };
    IMR2 : "割り込みマスク・レジスタ2" = {
      size word; default 0xFFFF; valid 0xFFFF, 0xFFFF; offset 0x104;
    }, {
      value (15-0) "IMR2" = put : [%04x], get : [H];
      flag (5) "SEMK0" = 0 : "許可", 1 : "マスク";
      flag (6) "SRMK0" = 0 : "許可", 1 : "マスク";
      flag (7) "STMK0" = 0 : "許可", 1 : "マスク";
    };
    IMR3 : "割り込みマスク・レジスタ3" = {
      size word; default 0xFFFF; valid 0xFFFF, 0xFFFF; offset 0x106;
    }, {
      value (15-0) "IMR3" = put : [%04x], get : [H];
    };
  };
  $INTC_CTRL : "割り込み制御レジスタ" = {
    $IC_TIMER : "タイマ割り込み" = {
      OVIC0 : "タイマC0オーバフロー割り込み制御レジスタ" = {
        size byte; default 0x47; valid 0xC7, 0xC7; offset 0x110;
      }, {
        flag : S (7) "OVIF0" = 0 : "要求なし", 1 : "要求あり";
        flag : S (6) "OVMK0" = 0 : "許可", 1 : "マスク";
        flag (2-0) "OVPR0" = title : "優先順位", "(0が最高)",
                             0 : "0", 1 : "1", 2 : "2", 3 : "3",
                             4 : "4", 5 : "5", 6 : "6", 7 : "7";
        help = "割り込み優先順位指定フラグ";
      };
      CMICD0 : "タイマD0一致割り込み制御レジスタ" = {
        size byte; default 0x47; valid 0xC7, 0xC7; offset 0x148;
      }, {
        flag : S (7) "CMIFD0" = 0 : "要求なし", 1 : "要求あり";
        flag : S (6) "CMMKD0" = 0 : "許可", 1 : "マスク";
        value (2-0) "CMPRD0" = put : [%d], get : [D:0-2];
      };
    };
    $IC_SERIAL : "シリアル割り込み" = {
      SEIC0 : "UART0受信エラー割り込み制御レジスタ" = {
        size byte; default 0x47; valid 0xC7, 0xC7; offset 0x15A;
      }, {
        flag : S (7) "SEIF0" = 0 : "要求なし", 1 : "要求あり";
        flag : S (6) "SEMK0" = 0 : "許可", 1 : "マスク";
        value (2-0) "SEPR0" = put : [%d], get : [D:0-2];
      };
      SRIC0 : "UART0受信完了割り込み制御レジスタ" = {
        size byte; default 0x47; valid 0xC7, 0xC7; offset 0x15C;
      }, {
        flag : S (7) "SRIF0" = 0 : "要求なし", 1 : "要求あり";
        flag : S (6) "SRMK0" = 0 : "許可", 1 : "マスク";
        value (2-0) "SRPR0" = put : [%d], get : [D:0-2];
      };
      STIC0 : "UART0送信完了割り込み制御レジスタ" = {
        size byte; default 0x47; valid 0xC7, 0xC7; offset 0x15E;
      }, {
        flag : S (7) "STIF0" = 0 : "要求なし", 1 : "要求あり";
        flag : S (6) "STMK0" = 0 : "許可", 1 : "マスク";
        value (2-0) "STPR0" = put : [%d], get : [D:0-2];
      };
    };
  };
  ISPR : "インサービス・プライオリティ・レジスタ" = {
    size byte; default 0x00; valid 0xFF, 0x00; offset 0x1FA;
  }, {
    value (7-0) "ISPR" = put : [%02x];
    help = "受け付け中の割り込みの優先順位(読み出し専用)";
  };
};

$TIMERD : "16ビット・タイマD" = {
  TMD0 : "タイマD0レジスタ" = {
    size word; default 0x0000; valid 0xFFFF, 0x0000; offset 0x540;
  }, {
    value (15-0) "TMD0" = put : [%04x];
    value (15-0) "TMD0(10進)" = put : [%5u];
    help = "カウント値(読み出し専用)";
  };
  CMD0 : "コンペア・レジスタD0" = {
    size word; default 0x0000; valid 0xFFFF, 0xFFFF; offset 0x542;
  }, {
    value (15-0) "CMD0" = put : [%04x], get : [H];
    value (15-0) "CMD0(10進)" = put : [%5d], get : [D];
  };
  TMCD0 : "タイマ・モード・コントロール・レジスタD0" = {
    size byte; default 0x00; valid 0x73, 0x73; offset 0x544;
  }, {
    flag (6-4) "CS02-CS00" = title : "カウント・クロック",
                             0 : "fXX/4", 1 : "fXX/8", 2 : "fXX/16", 3 : "fXX/32",
                             4 : "fXX/64", 5 : "fXX/128", 6 : "fXX/256", 7 : "fXX/512";
    flag (1) "TMD0CE" = 0 : "カウント停止", 1 : "カウント許可";
    flag (0) "TMD0CAE" = 0 : "クロック停止", 1 : "クロック供給";
  };
};

$SIO : "シリアル・インタフェース" = {
  $UART : "アシンクロナス・シリアル・インタフェース(UART)" = {
    $UART0 : "UART0" = {
      ASIM0 : "アシンクロナス・シリアル・インタフェース・モード・レジスタ0" = {
        size byte; default 0x01; valid 0xFF, 0xFF; offset 0xA00;
      }, {
        flag : S (7) "CAE0" = 0 : "停止", 1 : "動作";
        flag : S (6) "TXE0" = 0 : "送信禁止", 1 : "送信許可";
        flag : S (5) "RXE0" = 0 : "受信禁止", 1 : "受信許可";
        flag (4-3) "PS01-PS00" = 0 : "パリティなし", 1 : "0パリティ",
                                 2 : "奇数パリティ", 3 : "偶数パリティ";
        flag (2) "CL0" = 0 : "7ビット", 1 : "8ビット";
        flag (1) "SL0" = 0 : "1ストップ", 1 : "2ストップ";
        flag (0) "ISRM0" = 0 : "エラーはINTSER0", 1 : "エラーもINTSR0";
      };
      RXB0 : "受信バッファ・レジスタ0" = {
        size byte; default 0xFF; valid 0xFF : NOREAD, 0x00; offset 0xA02;
      }, {
        value (7-0) "RXB0" = put : [%02x];
        value (7-0) "文字" = put : ['%c'];
        help = "読み出すと受信完了状態が解除されるため、",
               "表示の際には自動で読み出さない";
      };
      ASIS0 : "アシンクロナス・シリアル・インタフェース・ステータス・レジスタ0" = {
        size byte; default 0x00; valid 0x07 : NOREAD, 0x00; offset 0xA03;
      }, {
        flag (2) "PE0" = 0 : "正常", 1 : "パリティ・エラー";
        flag (1) "FE0" = 0 : "正常", 1 : "フレーミング・エラー";
        flag (0) "OVE0" = 0 : "正常", 1 : "オーバラン・エラー";
        help = "このボードのUART0には折り返しプラグがつながり、",
               "RXB0を読む前に次の文字が届くとOVE0がセットされる",
               "(UART
@#1、UART#2も同じ)";
      };
      help = "読み出すとエラー・フラグがクリアされる";
      TXB0 : "送信バッファ・レジスタ0" = {
        size byte; default 0xFF; valid 0xFF, 0xFF; offset 0xA04;
      }, {
        value (7-0) "TXB0" = put : [%02x], get : [H];
      };
      ASIF0 : "アシンクロナス・シリアル・インタフェース送信ステータス・レジスタ0" = {
        size byte; default 0x00; valid 0x03, 0x00; offset 0xA05;
      }, {
        flag (1) "TXBF0" = 0 : "TXB0空き", 1 : "TXB0にデータあり";
        flag (0) "TXSF0" = 0 : "送信完了", 1 : "送信中";
      };
      CKSR0 : "クロック選択レジスタ0" = {
        size byte; default 0x00; valid 0x0F, 0x0F; offset 0xA06;
      }, {
        value (3-0) "TPS03-TPS00" = put : [fXX/2^%u], get : [D:0-3];
      };
      BRGC0 : "ボー・レート・ジェネレータ・コントロール・レジスタ0" = {
        size byte; default 0xFF; valid 0xFF, 0xFF; offset 0xA07;
      }, {
        value (7-0) "MDL07-MDL00" = put : [%3u], get : [D];
        help = "8以上を設定すること";
      };
    };
    $UART1 : "UART1" = {
      ASIM1 : "アシンクロナス・シリアル・インタフェース・モード・レジスタ1" = {
        size byte; default 0x01; valid 0xFF, 0xFF; offset 0xA10;
      }, {
        flag : S (7) "CAE1" = 0 : "停止", 1 : "動作";
        flag : S (6) "TXE1" = 0 : "送信禁止", 1 : "送信許可";
        flag : S (5) "RXE1" = 0 : "受信禁止", 1 : "受信許可";
      };
      RXB1 : "受信バッファ・レジスタ1" = {
        size byte; default 0xFF; valid 0xFF : NOREAD, 0x00; offset 0xA12;
      }, {
        value (7-0) "RXB1" = put : [%02x];
      };
      ASIS1 : "アシンクロナス・シリアル・インタフェース・ステータス・レジスタ1" = {
        size byte; default 0x00; valid 0x07 : NOREAD, 0x00; offset 0xA13;
      }, {
        flag (2) "PE1" = 0 : "正常", 1 : "パリティ・エラー";
        flag (1) "FE1" = 0 : "正常", 1 : "フレーミング・エラー";
        flag (0) "OVE1" = 0 : "正常", 1 : "オーバラン・エラー";
      };
      TXB1 : "送信バッファ・レジスタ1" = {
        size byte; default 0xFF; valid 0xFF, 0xFF; offset 0xA14;
      }, {
        value (7-0) "TXB1" = put : [%02x], get : [H];
      };
    };
#if UART_CHANNELS >= 3
    $UART2 : "UART2" = {
      ASIM2 : "アシンクロナス・シリアル・インタフェース・モード・レジスタ2" = {
        size byte; default 0x01; valid 0xFF, 0xFF; offset 0xA20;
      }, {
        flag : S (7) "CAE2" = 0 : "停止", 1 : "動作";
        flag : S (6) "TXE2" = 0 : "送信禁止", 1 : "送信許可";
        flag : S (5) "RXE2" = 0 : "受信禁止", 1 : "受信許可";
      };
      RXB2 : "受信バッファ・レジスタ2" = {
        size byte; default 0xFF; valid 0xFF : NOREAD, 0x00; offset 0xA22;
      }, {
        value (7-0) "RXB2" = put : [%02x];
      };
      ASIS2 : "アシンクロナス・シリアル・インタフェース・ステータス・レジスタ2" = {
        size byte; default 0x00; valid 0x07 : NOREAD, 0x00; offset 0xA23;
      }, {
        flag (2) "PE2" = 0 : "正常", 1 : "パリティ・エラー";
        flag (1) "FE2" = 0 : "正常", 1 : "フレーミング・エラー";
        flag (0) "OVE2" = 0 : "正常", 1 : "オーバラン・エラー";
      };
      TXB2 : "送信バッファ・レジスタ2" = {
        size byte; default 0xFF; valid 0xFF, 0xFF; offset 0xA24;
      }, {
        value (7-0) "TXB2" = put : [%02x], get : [H];
      };
    };
#endif
  };
  help = "UART0-UART2 と CSI0-CSI2 (CSIはこのファイルでは省略)";
};

$DMA : "DMAコントローラ" = {
#if DMA_CHANNELS > 0
  $DMA0 : "DMAチャネル0" = {
    DSA0 : "DMA転送元アドレス・レジスタ0 (DSA0H:DSA0L)" = {
      size long; default 0x00000000; valid 0xFFFF83FF, 0xFFFF83FF; offset 0x080;
    }, {
      flag (15) "IR0" = 0 : "外部メモリ", 1 : "内蔵RAM";
      value (9-0) "SA25-SA16" = put : [%03x], get : [H:0-9];
      value (31-16) "SA15-SA0" = put : [%04x], get : [H:16-31];
      help = "下位ハーフワード(FFFFF080H)がDSA0H、",
             "上位ハーフワード(FFFFF082H)がDSA0L";
    };
    DDA0 : "DMA転送先アドレス・レジスタ0 (DDA0H:DDA0L)" = {
      size long; default 0x00000000; valid 0xFFFF83FF, 0xFFFF83FF; offset 0x084;
    }, {
      flag (15) "IR0" = 0 : "外部メモリ", 1 : "内蔵RAM";
      value (9-0) "DA25-DA16" = put : [%03x], get : [H:0-9];
      value (31-16) "DA15-DA0" = put : [%04x], get : [H:16-31];
    };
    DBC0 : "DMA転送カウント・レジスタ0" = {
      size word; default 0x0000; valid 0xFFFF, 0xFFFF; offset 0x0C0;
    }, {
      value (15-0) "DBC0" = put : [%u回], get : [D];
      help = "転送回数 - 1 を設定する";
    };
    DADC0 : "DMAアドレッシング・コントロール・レジスタ0" = {
      size word; default 0x0000; valid 0xC0FF, 0xC0FF; offset 0x0D0;
    }, {
      flag (15-14) "DS01-DS00" = 0 : "8ビット", 1 : "16ビット", 2 : "32ビット";
      flag (7-6) "SAD01-SAD00" = 0 : "インクリメント", 1 : "デクリメント", 2 : "固定";
      flag (5-4) "DAD01-DAD00" = 0 : "インクリメント", 1 : "デクリメント", 2 : "固定";
      flag (3-2) "TM01-TM00" = 0 : "シングル", 1 : "シングルステップ", 2 : "ブロック";
      flag (1-0) "TTYP01-TTYP00" = 0 : "2サイクル", 1 : "フライバイ";
    };
    DCHC0 : "DMAチャネル・コントロール・レジスタ0" = {
      size byte; default 0x00; valid 0x8F, 0x0F; offset 0x0E0;
    }, {
      flag : S (7) "TC0" = 0 : "転送中/未", 1 : "転送終了";
      flag : S (3) "MLE0" = 0 : "終了時禁止", 1 : "終了後も許可";
      flag : S (2) "INIT0" = 0 : "-", 1 : "初期化";
      flag : S (1) "STG0" = 0 : "-", 1 : "ソフト起動";
      flag : S (0) "E00" = 0 : "転送禁止", 1 : "転送許可";
    };
  };
#endif
#if DMA_CHANNELS > 1
  $DMA1 : "DMAチャネル1" = {
    DSA1 : "DMA転送元アドレス・レジスタ1 (DSA1H:DSA1L)" = {
      size long; default 0x00000000; valid 0xFFFF83FF, 0xFFFF83FF; offset 0x088;
    }, {
      value (31-0) "DSA1" = put : [%08x], get : [H];
    };
    DBC1 : "DMA転送カウント・レジスタ1" = {
      size word; default 0x0000; valid 0xFFFF, 0xFFFF; offset 0x0C2;
    }, {
      value (15-0) "DBC1" = put : [%u回], get : [D];
    };
    DCHC1 : "DMAチャネル・コントロール・レジスタ1" = {
      size byte; default 0x00; valid 0x8F, 0x0F; offset 0x0E2;
    }, {
      flag : S (7) "TC1" = 0 : "転送中/未", 1 : "転送終了";
      flag : S (0) "E11" = 0 : "転送禁止", 1 : "転送許可";
    };
  };
#endif
  DDIS : "DMA禁止ステータス・レジスタ" = {
    size byte; default 0x00; valid 0x0F, 0x00; offset 0x0F0;
  }, {
    flag : S (3-0) "CH3-CH0" = 0 : "なし", 1 : "CH0", 2 : "CH1", 4 : "CH2", 8 : "CH3";
  };
  DRST : "DMA再起動レジスタ" = {
    size byte; default 0x00; valid 0x0F, 0x0F; offset 0x0F2;
  }, {
    value (3-0) "ENn" = put : [%x], get : [H:0-3];
  };
};

$BCU : "バス制御" = {
  CSC0 : "チップ・エリア選択制御レジスタ0" = {
    size word; default 0x2C11; valid 0xFFFF, 0xFFFF; offset 0x060;
  }, {
    value (15-0) "CSC0" = put : [%04x], get : [H];
  };
  CSC1 : "チップ・エリア選択制御レジスタ1" = {
    size word; default 0x2C11; valid 0xFFFF, 0xFFFF; offset 0x062;
  }, {
    value (15-0) "CSC1" = put : [%04x], get : [H];
  };
  BSC : "バス・サイズ・コンフィギュレーション・レジスタ" = {
    size word; default 0x5555; valid 0x5555, 0x5555; offset 0x066;
  }, {
    flag (0) "BS0" = 0 : "8ビット", 1 : "16ビット";
    flag (2) "BS1" = 0 : "8ビット", 1 : "16ビット";
    flag (4) "BS2" = 0 : "8ビット", 1 : "16ビット";
    flag (6) "BS3" = 0 : "8ビット", 1 : "16ビット";
    flag (8, 10, 12, 14) "BS4-BS7" = 0 : "全て8ビット", 85 : "全て16ビット";
  };
  DWC0 : "データ・ウエイト制御レジスタ0" = {
    size word; default 0x7777; valid 0x7777, 0x7777; offset 0x484;
  }, {
    value (2-0) "DW02-DW00 (CS0)" = put : [%uウエイト], get : [D:0-2];
    value (6-4) "DW12-DW10 (CS1)" = put : [%uウエイト], get : [D:4-6];
    value (10-8) "DW22-DW20 (CS2)" = put : [%uウエイト], get : [D:8-10];
    value (14-12) "DW32-DW30 (CS3)" = put : [%uウエイト], get : [D:12-14];
  };
  BCC : "バス・サイクル制御レジスタ" = {
    size word; default 0xAAAA; valid 0xAAAA, 0xAAAA; offset 0x488;
  }, {
    flag (1) "BC01 (CS0)" = 0 : "アイドルなし", 1 : "アイドル1ステート";
    flag (3) "BC11 (CS1)" = 0 : "アイドルなし", 1 : "アイドル1ステート";
    flag (15-4) "BC21-BC71" = 0 : "全てなし", 2730 : "全て1ステート";
  };
  ASC : "アドレス・セットアップ・ウエイト制御レジスタ" = {
    size word; default 0xFFFF; valid 0xFFFF, 0xFFFF; offset 0x48A;
  }, {
    value (15-0) "ASC" = put : [%04x], get : [H];
  };
};

$SYS : "システム制御" = {
  PRCMD : "コマンド・レジスタ" = {
    size byte; default 0x00; valid 0x00, 0xFF; offset 0x1FC;
  }, {
    value (7-0) "PRCMD" = get : [H];
    help = "特定レジスタへの書き込みの直前に書き込む(書き込み専用)";
  };
  PSC : "パワー・セーブ・コントロール・レジスタ" = {
    size byte; default 0x00; valid 0xF2, 0xF2; offset 0x1FE;
  }, {
    flag (7-6) "NMI1M-NMI0M" = 0 : "許可", 3 : "禁止";
    flag (1) "STB" = 0 : "通常", 1 : "スタンバイ";
  };
  SYS : "システム・ステータス・レジスタ" = {
    size byte; default 0x00; valid 0x01, 0x01; offset 0x802;
  }, {
    flag (0) "PRERR" = 0 : "正常", 1 : "保護エラー";
  };
  %MEMMAP : "メモリ・マップ" = {
    "ROM      00000000-0003FFFF  " str(1, 8) CR
    "外部RAM  00100000-001FFFFF  " str(2, 8), CR
    "外部RAM  00400000-004FFFFF  " strd(3, 8) CR
    "内蔵RAM  FFFFC000-FFFFEFFF  " strd(4, 8) CR
    "周辺I/O  FFFFF000-FFFFFFFF"
  };
  help = "シミュレーション・ボードのメモリ・マップ(値は仮の表示)";
};
