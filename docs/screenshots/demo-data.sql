-- Demo accounts and movements for the pictures of the list windows.
insert into Anagrafica (Cognome, Nome, Indirizzo, NoteAnagrafica, TIPOLOGIAID, DateTimeCreated, DateTimeLastUpdated) values
 ('Banca Popolare del Lago', 'IT60X0542811101000000123456', 'Mario Rossi', 'Conto principale', 1, '2024-01-08 09:12:00', '2024-02-01 18:30:12'),
 ('Cassa Rurale Valle Verde', 'IT02L1234512345123456789012', 'Mario Rossi e Anna Bianchi', 'Conto cointestato', 1, '2024-01-10 11:00:00', '2024-01-10 11:00:00'),
 ('Banco Postale', 'IT40S0760103200000012345678', 'Anna Bianchi', '', 1, '2024-02-03 16:45:30', '2024-03-11 08:05:00'),
 ('Credito Cooperativo Colline', 'IT75C0306909606100000063215', 'Studio Rossi & Bianchi', 'Conto professionale', 1, '2024-03-01 10:20:00', '2024-03-01 10:20:00');
insert into Pagamenti (ANAGRAFICAID, DataPagamento, DataValuta, Causale, Importo, NotePagamento, DateTimeCreated, DateTimeLastUpdated) values
 (1, '2024-03-01 00:00:00', '2024-03-01 00:00:00', 'Stipendio marzo', 2150.00, '', '2024-03-01 09:00:00', '2024-03-01 09:00:00'),
 (1, '2024-03-04 00:00:00', '2024-03-05 00:00:00', 'Affitto', -780.00, 'Bonifico ricorrente', '2024-03-04 10:11:12', '2024-03-04 10:11:12'),
 (1, '2024-03-07 00:00:00', '2024-03-07 00:00:00', 'Spesa supermercato', -134.27, '', '2024-03-07 19:02:45', '2024-03-07 19:02:45'),
 (2, '2024-03-08 00:00:00', '2024-03-10 00:00:00', 'Bolletta luce', -96.40, 'Addebito diretto', '2024-03-08 08:00:00', '2024-03-08 08:00:00'),
 (2, '2024-03-12 00:00:00', '2024-03-12 00:00:00', 'Giroconto da Banco Postale', 500.00, '', '2024-03-12 12:30:00', '2024-03-12 12:30:00'),
 (3, '2024-03-12 00:00:00', '2024-03-12 00:00:00', 'Giroconto a Cassa Rurale', -500.00, '', '2024-03-12 12:30:00', '2024-03-12 12:30:00'),
 (3, '2024-03-15 00:00:00', '2024-03-15 00:00:00', 'Rimborso spese mediche', 87.50, '', '2024-03-15 15:10:00', '2024-03-15 15:10:00'),
 (4, '2024-03-18 00:00:00', '2024-03-20 00:00:00', 'Fattura n. 12/2024', 1830.00, 'Cliente Verdi S.r.l.', '2024-03-18 09:45:00', '2024-03-18 09:45:00'),
 (4, '2024-03-22 00:00:00', '2024-03-22 00:00:00', 'F24 contributi', -642.15, '', '2024-03-22 17:20:00', '2024-03-22 17:20:00'),
 (1, '2024-03-28 00:00:00', '2024-03-28 00:00:00', 'Carta di credito', -412.90, 'Estratto conto febbraio', '2024-03-28 08:15:00', '2024-03-28 08:15:00');
